#pragma once
// Pointer and tap input of one frame, filled in by the front end (window or simulator).
// Screen positions are in pixels with the origin at the top-left corner.
#include "engine/math.h"

namespace sb {

struct InputFrame {
  bool pointerPressed = false;   // a mouse button or touch went down this frame
  bool pointerReleased = false;  // ... and came up this frame
  bool pointerHeld = false;
  Vec2 pointerPosition;
  bool keyTap = false;   // Space or Enter: a tap, or the press of the panel's key button
  bool backKey = false;  // Escape: closes the open panel
  // The player closed the game (the window, Ctrl-C, a kill): a run under way ends this frame as
  // if the ball had fallen, so its recording ends as the game did.
  bool quit = false;

  // The two halves of a click at a screen point, for scripted input.
  static InputFrame PressAt(Vec2 at) { return {true, false, true, at, false, false, false}; }
  static InputFrame ReleaseAt(Vec2 at) { return {false, true, false, at, false, false, false}; }
};

}  // namespace sb
