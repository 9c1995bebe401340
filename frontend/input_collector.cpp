#include "frontend/input_collector.h"

namespace sb {

void InputCollector::BeginFrame() {
  frame_.input.pointerPressed = false;
  frame_.input.pointerReleased = false;
  frame_.input.keyTap = false;
  frame_.input.backKey = false;
  frame_.pauseChanged = false;
  pausedAtFrameStart_ = frame_.paused;
}

void InputCollector::OnCursor(double x, double y, float scaleX, float scaleY) {
  frame_.input.pointerPosition = {static_cast<float>(x) * scaleX, static_cast<float>(y) * scaleY};
}

void InputCollector::OnPrimaryButton(bool down) {
  if (down == frame_.input.pointerHeld) return;  // a repeated edge (e.g. touch and mouse both) counts once
  frame_.input.pointerHeld = down;
  if (down)
    frame_.input.pointerPressed = true;
  else
    frame_.input.pointerReleased = true;
}

void InputCollector::OnFocus(bool focused) {
  focused_ = focused;
  // Losing focus mid-press would leave the button stuck down: the release never arrives.
  if (!focused && frame_.input.pointerHeld) OnPrimaryButton(false);
  UpdatePaused();
}

void InputCollector::OnIconify(bool iconified) {
  iconified_ = iconified;
  UpdatePaused();
}

void InputCollector::UpdatePaused() {
  frame_.paused = !focused_ || iconified_;
  // A focus lost and regained within one frame is no transition.
  frame_.pauseChanged = frame_.paused != pausedAtFrameStart_;
}

}  // namespace sb
