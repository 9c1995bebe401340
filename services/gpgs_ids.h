#pragma once
// Identifiers the game-services console gave the game; the value is a build setting.
#include <string>

#include "engine/settings.h"

namespace sb {

class GPGSIds {
 public:
  static std::string leaderboard_score() { return Settings::Get("leaderboardId"); }
};

}  // namespace sb
