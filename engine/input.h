#pragma once
// The input of the frame, as game code reads it; the front end (window or simulator) sets it.
#include "engine/input_frame.h"
#include "engine/math.h"
#include "engine/world.h"

namespace sb {

class Input {
 public:
  // A primary tap or click began this frame on open screen. A press that lands on an interface
  // button belongs to that button (the event system claims it first), so it is never also a turn.
  // A tap key that pressed a button (Play, Retry) is that button's alike.
  static bool TapBegan() { return (frame().pointerPressed && !pressClaimed()) || (frame().keyTap && !keyClaimed()); }
  // Called by the event system when this frame's press, or its tap key, went to a button.
  static void ClaimPress() { pressClaimed() = true; }
  static void ClaimKeyTap() { keyClaimed() = true; }
  static bool Quitting() { return frame().quit; }

  static void SetFrame(const InputFrame& f) {
    frame() = f;
    pressClaimed() = false;
    keyClaimed() = false;
  }
  static void Clear() { SetFrame({}); }

 private:
  static InputFrame& frame() { return World::Current().input; }
  static bool& pressClaimed() { return World::Current().pressClaimed; }
  static bool& keyClaimed() { return World::Current().keyClaimed; }
};

}  // namespace sb
