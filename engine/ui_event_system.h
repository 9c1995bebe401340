#pragma once
// Routes the pointer to buttons: a press remembers the button under it (the topmost picture or
// button, so panels block what lies behind them); the release over that same button clicks it.
// A key presses the button of its key that lies on top where it is drawn: a panel or an advert
// over it hides it from the key as from the pointer.
#include <cstdint>

#include "engine/ref.h"

namespace sb {

class Button;
enum class ButtonKey : uint8_t;
class Canvas;
class Scene;
struct InputFrame;
struct Vec2;

class EventSystem {
 public:
  void Process(Scene& scene, const InputFrame& input);
  // The button a press at this screen point would hit, or null.
  static Button* HitTest(Scene& scene, Vec2 screenPoint);
  // The button this key presses now: one of its key that nothing covers, or null.
  static Button* KeyTarget(Scene& scene, ButtonKey key);

 private:
  Ref<Button> pressed_;
};

}  // namespace sb
