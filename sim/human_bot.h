#pragma once
// A bot that plays like a person: it sees the same moments to tap as the perfect autopilot but
// answers each after a reaction time, now and then too late, and once in a while not at all.
// Its draws come from its own generator, so the game's random path is the same as with any bot.
#include <cstdint>

#include "sim/autopilot.h"
#include "engine/math.h"

namespace sb {

class HumanBot {
 public:
  struct Habits {
    double reactionMean = 0.03;  // seconds after the perfect moment
    double reactionSpread = 0.02;
    double missChance = 0.002;    // a tap that never comes
  };

  explicit HumanBot(uint32_t seed) : HumanBot(seed, Habits{}) {}
  HumanBot(uint32_t seed, Habits habits);

  // Whether to tap this frame, given the time the frame will last and the game seconds since the
  // start of the frame of the last press (see Autopilot): an answer due sooner than the board's
  // tap gap after it waits until the finger may tap again.
  bool WantsTap(double frameSeconds, double sinceLastTap = Autopilot::kNoTapYet);

  int decisions() const { return decisions_; }
  int misses() const { return misses_; }

 private:
  double Uniform();  // [0, 1)
  double Normal();   // mean 0, spread 1

  // What the ball was doing when the bot last answered: a change means a new moment to tap.
  struct Situation {
    Vec3 dir;
    bool standing = false;
    bool operator==(const Situation& o) const { return dir == o.dir && standing == o.standing; }
  };
  static Situation Now();
  void Answer();

  Autopilot eyes_;
  Situation answeredIn_;
  Habits habits_;
  uint64_t state_;
  bool waiting_ = false;    // a moment was seen and the answer is pending
  bool answered_ = false;   // tapped or gave up; re-armed once the perfect bot stops asking
  double delayLeft_ = 0;
  double standingSince_ = 0;  // seconds the ball has stood since the last answer
  static constexpr double kTapAgainSeconds = 0.5;
  bool willMiss_ = false;
  int decisions_ = 0;
  int misses_ = 0;
};

}  // namespace sb
