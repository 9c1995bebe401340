#pragma once
// A displayed frame's time, kept to what the game is given: no shorter than kMinFrameSeconds (the
// front end waits, or skips the step, until that much has passed) and no longer than
// kMaxFrameSeconds (a stall becomes a short frame). So the time a recording holds is the time
// the game was stepped with, and the board's rules accept every frame a window really runs.
#include "engine/time.h"

namespace sb {

class FrameTimer {
 public:
  // now: the front end's clock in seconds, where the frame before the first one ended.
  explicit FrameTimer(double now) : last_(now) {}
  // Seconds to wait before the next frame may be stepped; 0 when it may be now.
  double WaitBefore(double now) const;
  // The frame time of a frame stepped at now (call once WaitBefore says 0), and the next starts.
  float Take(double now);

 private:
  double last_;
};

}  // namespace sb
