#pragma once
// Gathers one frame's window events (mouse or touch, tap keys, Escape, focus) into the engine's InputFrame.
// GL-free: the window's callbacks feed it, and tests feed it directly.
#include <deque>

#include "engine/input.h"

namespace sb {

struct WindowFrame {
  InputFrame input;           // what sb::Input::SetFrame takes
  bool paused = false;        // unfocused or iconified
  bool pauseChanged = false;  // paused differs from the previous frame's
};

class InputCollector {
 public:
  // Ends the previous frame: clears this-frame flags, keeps held and position, and hands the new
  // frame the presses and releases that waited for it.
  void BeginFrame();
  // Cursor position in window coordinates; scale is framebuffer pixels per window unit.
  void OnCursor(double x, double y, float scaleX, float scaleY);
  void OnPrimaryButton(bool down);
  // A tap key (Space, Enter) went down; repeats are the caller's to drop.
  void OnTapKey() { frame_.input.keyTap = true; }
  // Escape went down.
  void OnBackKey() { frame_.input.backKey = true; }
  void OnFocus(bool focused);
  void OnIconify(bool iconified);

  const WindowFrame& Frame() const { return frame_; }

 private:
  // A press or release, where the pointer was when it came.
  struct Edge {
    bool down;
    Vec2 at;
  };
  bool Fits(bool down) const;
  void Apply(const Edge& edge);
  void UpdatePaused();

  WindowFrame frame_;
  // A frame holds a press, a release, or a press and then its release. A release followed by a
  // new press (Skip on an advert, then Play under it, in one slow frame) cannot be told in one
  // frame: the new press and all after it wait for the frames that follow, in order.
  std::deque<Edge> waiting_;
  Vec2 cursor_;  // where the pointer is now, which the frame shows once nothing waits
  bool pausedAtFrameStart_ = false;
  bool focused_ = true;
  bool iconified_ = false;
};

}  // namespace sb
