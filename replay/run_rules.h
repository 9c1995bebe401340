#pragma once
// What the game can make. A replay is a list of frame times and inputs that anyone can write; the
// re-play proves only that the game, given them, counts that score. So before a run is played
// again for a board, its frames must be ones a window gives and its taps ones a person makes.
#include <optional>
#include <string>

#include "engine/time.h"
#include "replay/replay.h"

namespace sb {

class RunRules {
 public:
  // The frame times every front end keeps to (it waits out a shorter frame and cuts a longer one).
  static constexpr float kMinFrameSeconds = sb::kMinFrameSeconds;
  static constexpr float kMaxFrameSeconds = sb::kMaxFrameSeconds;
  // Two taps closer than this are not a person's: 30 taps a second is beyond the fastest
  // two-finger drumming, and a bot tapping faster would outrun any player. A press on a button
  // is a tap of the finger too.
  static constexpr double kMinTapGapSeconds = 1.0 / 30;

  // The longest two taps can have been apart. A tap reaches the game with the first frame after
  // it, somewhere within that frame's time, so the gap may be as long as the frames from the
  // start of the first tap's frame to the end of the second's: counting less would refuse a
  // person whose second tap came in a frame that stalled.
  static double LongestTapGap(const Replay& replay, uint32_t firstTapFrame, uint32_t secondTapFrame);

  // Why the game could not have made this replay (one line), or nothing when it could have.
  static std::optional<std::string> Refusal(const Replay& replay);
};

}  // namespace sb
