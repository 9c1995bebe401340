#pragma once
// Pointer and tap input of one frame, filled in by the front end (window or simulator).
// Screen positions are in pixels with the origin at the top-left corner.
#include "engine/math.h"
#include "engine/world.h"

namespace sb {

struct InputFrame {
  bool pointerPressed = false;   // a mouse button or touch went down this frame
  bool pointerReleased = false;  // ... and came up this frame
  bool pointerHeld = false;
  Vec2 pointerPosition;
  bool keyTap = false;  // Space or Enter: a tap that presses no button

  // The two halves of a click at a screen point, for scripted input.
  static InputFrame PressAt(Vec2 at) { return {true, false, true, at, false}; }
  static InputFrame ReleaseAt(Vec2 at) { return {false, true, false, at, false}; }
};

class Input {
 public:
  // A primary tap or click began this frame on open screen. A press that lands on an interface
  // button belongs to that button (the event system claims it first), so it is never also a turn.
  static bool TapBegan() { return (frame().pointerPressed && !pressClaimed()) || frame().keyTap; }
  // Called by the event system when this frame's press went to a button.
  static void ClaimPress() { pressClaimed() = true; }
  static Vec2 TapPosition() { return frame().pointerPosition; }
  static bool PointerReleased() { return frame().pointerReleased; }
  static bool PointerPressed() { return frame().pointerPressed; }
  static Vec2 PointerPosition() { return frame().pointerPosition; }

  static void SetFrame(const InputFrame& f) {
    frame() = f;
    pressClaimed() = false;
  }
  static void Clear() { SetFrame({}); }

 private:
  static InputFrame& frame() {
    static WorldLocal<InputFrame> f;
    return *f;
  }
  static bool& pressClaimed() {
    static WorldLocal<bool> claimed;
    return *claimed;
  }
};

}  // namespace sb
