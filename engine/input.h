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
  bool keyTap = false;   // Space or Enter: a tap, or the press of the panel's key button
  bool backKey = false;  // Escape: closes the open panel

  // The two halves of a click at a screen point, for scripted input.
  static InputFrame PressAt(Vec2 at) { return {true, false, true, at, false, false}; }
  static InputFrame ReleaseAt(Vec2 at) { return {false, true, false, at, false, false}; }
};

class Input {
 public:
  // A primary tap or click began this frame on open screen. A press that lands on an interface
  // button belongs to that button (the event system claims it first), so it is never also a turn.
  // A tap key that pressed a button (Play, Retry) is that button's alike.
  static bool TapBegan() { return (frame().pointerPressed && !pressClaimed()) || (frame().keyTap && !keyClaimed()); }
  // Called by the event system when this frame's press, or its tap key, went to a button.
  static void ClaimPress() { pressClaimed() = true; }
  static void ClaimKeyTap() { keyClaimed() = true; }
  static Vec2 TapPosition() { return frame().pointerPosition; }
  static bool PointerReleased() { return frame().pointerReleased; }
  static bool PointerPressed() { return frame().pointerPressed; }
  static Vec2 PointerPosition() { return frame().pointerPosition; }

  static void SetFrame(const InputFrame& f) {
    frame() = f;
    pressClaimed() = false;
    keyClaimed() = false;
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
  static bool& keyClaimed() {
    static WorldLocal<bool> claimed;
    return *claimed;
  }
};

}  // namespace sb
