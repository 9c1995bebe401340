#pragma once
// Whether a verified run's taps are beyond a person: the rule that ranks a run apart, under review,
// until the operator has watched it. It reads the measures the re-play took of the run's turns
// (how long after the ball crossed each corner tile's middle the turning frame began).
#include <string>

namespace sb::server {

class RunReview {
 public:
  // Too few turns say nothing either way.
  static constexpr int kMinTurns = 40;
  // A program reading the game turns on the first frame past the middle; a person, whose taps
  // scatter over tens of milliseconds, now and then.
  static constexpr double kMaxFirstFrameShare = 0.5;
  // Nor does a person's timing stay this tight over any 20 turns in a row.
  static constexpr double kMinTightestWindowMs = 5;

  // taps: the re-play's "taps" object as JSON; a run with none is left alone.
  static bool NoPersonCouldPlay(const std::string& taps);
};

}  // namespace sb::server
