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
  // The longest frame is the game's own clamp. The shortest: the fastest displays sold refresh at
  // 500 Hz (2 ms); half that leaves room for a late frame's successor arriving early.
  static constexpr float kMinFrameSeconds = 1.0f / 1000;
  static constexpr float kMaxFrameSeconds = sb::kMaxFrameSeconds;
  // Two taps closer than this are not a person's: 30 taps a second is beyond the fastest
  // two-finger drumming, and a bot tapping faster would outrun any player.
  static constexpr double kMinTapGapSeconds = 1.0 / 30;

  // Why the game could not have made this replay (one line), or nothing when it could have.
  static std::optional<std::string> Refusal(const Replay& replay);
};

}  // namespace sb
