#pragma once
// How a run's turns fall against the corners they answer, measured while it is played again: for
// each turn, how long after the ball crossed the middle of its corner tile the frame that turned it
// began (negative: before). A person's taps scatter over tens of milliseconds and stay scattered; a
// program that reads the game taps on the first frame past the middle, every time. What it reads
// is the game as it is after each frame; it changes nothing, so a run plays the same measured or not.
#include <cstdint>
#include <vector>

#include "engine/math.h"
#include "engine/held_instance.h"

namespace sb {

class PlayerScript;

struct TapMeasures {
  uint32_t turns = 0;
  double meanMs = 0;    // of the offsets
  double spreadMs = 0;  // their standard deviation
  // The smallest standard deviation over any run of kWindow turns in a row: a person's timing
  // never stays that tight for long, a program's never loosens.
  double tightestWindowMs = 0;
  double firstFrameShare = 0;  // turns made on the first frame past the middle
  double boundFrameShare = 0;  // frames that last exactly the shortest or longest time allowed
  static constexpr uint32_t kWindow = 20;
};

class TapTiming {
 public:
  // Around each played frame, in the re-play's World.
  void BeforeFrame();
  void AfterFrame(float dt);
  TapMeasures Measures() const;
  // The ball's script, held between frames.
  PlayerScript* Player();

 private:
  HeldInstance<PlayerScript> player_;
  Vec3 headingBefore_;
  Vec3 ballBefore_;
  float speedBefore_ = 0;
  float lastDt_ = 0;
  std::vector<double> offsets_;  // seconds
  uint32_t onFirstFrame_ = 0;
  uint64_t frames_ = 0, boundFrames_ = 0;
};

}  // namespace sb
