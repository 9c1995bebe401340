#include "services/google_auth.h"

#include <string>

#include "engine/log.h"

namespace sb {

namespace {
int g_posts = 0;
}

void GoogleAuth::PostScoreToLeaderboard(int score) {
  ++g_posts;
  Log::Info("Leaderboard: score " + std::to_string(score) + " posted");
}

int GoogleAuth::postedScores() { return g_posts; }

}  // namespace sb
