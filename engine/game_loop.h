#pragma once
// One frame of the engine, in a fixed order:
//   1. input is sampled and buttons are pressed or clicked;
//   2. first frames (Start) of components that have not had one;
//   3. physics: gravity, resting contacts, trigger enter/exit;
//   4. every-frame steps (Update), in creation order;
//   5. routines whose wait is over resume, tweens advance, work handed over from other threads runs;
//   6. the frame is drawn (window only), then end-of-frame routines resume;
//   7. destroyed objects are removed; a requested scene load happens.
// The front end calls Frame once per displayed frame; nothing in here blocks.
#include <functional>

#include "engine/input.h"
#include "engine/scene.h"
#include "engine/ui_event_system.h"

namespace sb {

class GameLoop {
 public:
  explicit GameLoop(Scene& scene) : scene_(scene) {}
  void Frame(float dt, const InputFrame& input, const std::function<void()>& draw = {});
  void SetPaused(bool paused);
  Scene& scene() { return scene_; }

 private:
  Scene& scene_;
  EventSystem events_;
  bool paused_ = false;
};

}  // namespace sb
