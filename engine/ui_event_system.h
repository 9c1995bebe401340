#pragma once
// Routes the pointer to buttons: a press remembers the button under it (the topmost picture or
// button, so panels block what lies behind them); the release over that same button clicks it.
#include "engine/ref.h"

namespace sb {

class Button;
class Canvas;
class Scene;
struct InputFrame;
struct Vec2;

class EventSystem {
 public:
  void Process(Scene& scene, const InputFrame& input);
  // The button a press at this screen point would hit, or null.
  static Button* HitTest(Scene& scene, Vec2 screenPoint);

 private:
  Ref<Button> pressed_;
};

}  // namespace sb
