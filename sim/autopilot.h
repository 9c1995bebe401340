#pragma once
// The simulator's player: looks at the tile under the ball and the one the path continues to,
// and taps when the ball reaches the middle of a tile where the path turns. It keeps the ball
// on the tiles' centre lines, so it survives at any speed the game reaches.
#include "engine/collider.h"
#include "engine/math.h"
#include "engine/held_instance.h"

namespace sb {

class PlayerScript;

class Autopilot {
 public:
  // Whether to tap this frame (called before the frame runs, reading the state after the last).
  // sinceLastTap: game seconds from the start of the frame of the last press (a tap or a button)
  // to this frame. Like a finger, the bot taps no sooner than the board's tap gap after it; a
  // moment that comes sooner is answered as soon as it may be.
  bool WantsTap(double sinceLastTap = kNoTapYet);
  static constexpr double kNoTapYet = 1e9;
  // Whether a finger that pressed sinceLastTap ago may tap again.
  static bool FingerReady(double sinceLastTap);

 private:
  // The heading the path asks for from the tile under the ball: left, forward, or zero if unknown.
  static Vec3 PathHeading(Vec3 ball, Bounds* tile);

  // The last tile looked at and what it asked for; looked at again once the ball is off it.
  bool known_ = false;
  Bounds tile_;
  Vec3 heading_;
  HeldInstance<PlayerScript> player_;  // the ball's script
};

}  // namespace sb
