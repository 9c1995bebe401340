#pragma once
// Connects the game to the game-services backend: activates it on the first frame, signs the
// player in, posts each run's score and opens the leaderboard from its button, which shows
// only once the player is signed in.
#include "engine/component.h"
#include "engine/ui_button.h"

namespace sb {

class GoogleAuth : public Component {
 public:
  Button* leaderboardButton = nullptr;

  void SignIn();
  static void PostScoreToLeaderboard(int score);
  void ShowScoreLeaderboard();

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
};

}  // namespace sb
