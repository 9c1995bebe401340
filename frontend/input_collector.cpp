#include "frontend/input_collector.h"

namespace sb {

void InputCollector::BeginFrame() {
  frame_.input.pointerPressed = false;
  frame_.input.pointerReleased = false;
  frame_.input.keyTap = false;
  frame_.input.backKey = false;
  frame_.pauseChanged = false;
  pausedAtFrameStart_ = frame_.paused;
  // A waiting edge is heard where it came, not where the pointer has gone since.
  frame_.input.pointerPosition = cursor_;
  while (!waiting_.empty() && Fits(waiting_.front().down)) {
    Apply(waiting_.front());
    waiting_.pop_front();
  }
}

void InputCollector::OnCursor(double x, double y, float scaleX, float scaleY) {
  cursor_ = {static_cast<float>(x) * scaleX, static_cast<float>(y) * scaleY};
  // A release is heard where it came (the button under it is the one clicked), and so is a press
  // waiting behind it: the frame's pointer moves on with the next frame.
  if (waiting_.empty() && !frame_.input.pointerReleased) frame_.input.pointerPosition = cursor_;
}

void InputCollector::OnPrimaryButton(bool down) {
  bool held = waiting_.empty() ? frame_.input.pointerHeld : waiting_.back().down;
  if (down == held) return;  // a repeated edge (e.g. touch and mouse both) counts once
  Edge edge{down, cursor_};
  if (waiting_.empty() && Fits(down))
    Apply(edge);
  else
    waiting_.push_back(edge);
}

bool InputCollector::Fits(bool down) const {
  return !frame_.input.pointerReleased && !(down && frame_.input.pointerPressed);
}

void InputCollector::Apply(const Edge& edge) {
  frame_.input.pointerHeld = edge.down;
  frame_.input.pointerPosition = edge.at;
  if (edge.down)
    frame_.input.pointerPressed = true;
  else
    frame_.input.pointerReleased = true;
}

void InputCollector::OnFocus(bool focused) {
  focused_ = focused;
  // Losing focus mid-press would leave the button stuck down: the release never arrives.
  if (!focused) OnPrimaryButton(false);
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
