#include "frontend/frame_timer.h"

#include <algorithm>

namespace sb {

double FrameTimer::WaitBefore(double now) const { return std::max(0.0, last_ + kMinFrameSeconds - now); }

float FrameTimer::Take(double now) {
  // In float, as the game steps: a wait that ended a hair early must still read as the shortest frame.
  float dt = std::clamp(static_cast<float>(now - last_), kMinFrameSeconds, kMaxFrameSeconds);
  last_ = now;
  return dt;
}

}  // namespace sb
