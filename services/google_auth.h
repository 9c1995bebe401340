#pragma once
// The leaderboard's sign-in and score posts. Until the leaderboard service lands, a score post
// is only logged.
namespace sb {

class GoogleAuth {
 public:
  static void PostScoreToLeaderboard(int score);
  static int postedScores();
};

}  // namespace sb
