// The leaderboard's sign-in, score posts and button in the real scene, with a recording backend.
#include <gtest/gtest.h>

#include "sdk/services/fake_game_services.h"
#include "services/google_auth.h"
#include "services/gpgs_ids.h"
#include "services/leaderboard_screen.h"
#include "gameplay/player_script.h"
#include "tests/support/game_fixture.h"
#include "ui/ui_manger.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "engine/ui_button.h"

namespace sb::test {
namespace {

// Plays launches, runs and retries against a recording backend to check sign-in, score posting and
// the leaderboard screen. The backend is installed as a fixture member, before any frame runs, and
// a test sets its answers before the first frame because sign-in happens during launch. The
// backend outlasts a retry, so its counters and reports add up over several runs, while Auth looks
// up the component of the current scene each time.
class GoogleAuthTest : public RunFixture {
 protected:
  static GoogleAuth* Auth() { return Scene::Current().FindObjectOfType<GoogleAuth>(); }
  static Button* LeaderboardButton() { return Auth()->leaderboardButton; }
  FakeGameServices services;
  ScopedInstall<InstalledGameServices, FakeGameServices> installed{services};
};

TEST_F(GoogleAuthTest, SignInShowsTheLeaderboardButton) {
  RunFrames(2);
  EXPECT_EQ(services.initialized, 1);
  EXPECT_EQ(services.activated, 1);
  EXPECT_EQ(services.signIns, 1);
  EXPECT_TRUE(LeaderboardButton()->gameObject().activeSelf());
}

TEST_F(GoogleAuthTest, AFailedSignInLeavesTheButtonHiddenAndTheGameGoesOn) {
  services.signInSucceeds = false;
  RunFrames(2);
  EXPECT_FALSE(LeaderboardButton()->gameObject().activeSelf());
  PressPlay();
  Tap();
  ASSERT_TRUE(RunUntilDead(600));
  // A failed sign-in hides the button only; posting a score does not depend on it.
  EXPECT_EQ(services.reports.size(), 1u) << "runs still post";
}

TEST_F(GoogleAuthTest, APlayerAlreadySignedInIsNotAskedAgain) {
  services.authenticated = true;
  RunFrames(2);
  EXPECT_EQ(services.signIns, 0);
  EXPECT_TRUE(LeaderboardButton()->gameObject().activeSelf());
}

TEST_F(GoogleAuthTest, EachRunPostsOnceEvenWithNoPoints) {
  PressPlay();
  Tap();  // the ball leaves the platform on its first turn
  // Set after the tap, so that points gained by starting the run are overwritten and the posted
  // score is exactly 0.
  Player()->ScoreNum = 0;
  ASSERT_TRUE(RunUntilDead(600));
  // The extra frames after death give a repeated post time to appear before the count is checked.
  RunFrames(30);
  ASSERT_EQ(services.reports.size(), 1u);
  EXPECT_EQ(services.reports[0], std::make_pair(int64_t{0}, GPGSIds::leaderboard_score()));
  Ui()->Retry();
  RunFrames(2);
  EXPECT_EQ(services.signIns, 1) << "signed in already: no second sign-in after a retry";
  PressPlay();
  Tap();
  Player()->ScoreNum = 5;
  ASSERT_TRUE(RunUntilDead(600));
  ASSERT_EQ(services.reports.size(), 2u);
  EXPECT_EQ(services.reports[1].first, 5);
}

TEST_F(GoogleAuthTest, TheButtonOpensTheScreenWithTheBackendsPage) {
  RunFrames(2);
  // Two entries are supplied, so the third row must be blank instead of keeping placeholder text.
  services.page.top = {{1, "ann", 40, 1700000000}, {2, "bob", 12, 1699990000}};
  services.page.playerBest = LeaderboardEntry{2, "bob", 12, 1699990000};
  ClickButton(LeaderboardButton());
  EXPECT_TRUE(log.Has(LogLevel::Info, {"Show Leaderboard"}));
  EXPECT_EQ(services.shown, std::vector<std::string>{GPGSIds::leaderboard_score()});
  auto* screen = Scene::Current().FindObjectOfType<LeaderboardScreen>();
  ASSERT_TRUE(screen->panel->activeSelf());
  EXPECT_EQ(screen->rows[0].player->text, "1. ann");
  EXPECT_EQ(screen->rows[0].score->text, "40");
  EXPECT_EQ(screen->rows[1].date->text, LeaderboardScreen::FormatDate(1699990000));
  EXPECT_EQ(screen->rows[2].player->text, "");
  EXPECT_EQ(screen->playerBestText->text, "Your best: 12   Rank: 2");
}

TEST_F(GoogleAuthTest, DisableAndEnableLeaveOneClickListener) {
  RunFrames(2);
  GameObject& object = Auth()->gameObject();
  object.SetActive(false);
  object.SetActive(true);
  // Disabling has to remove the listener that enabling adds. Otherwise two would remain after this
  // cycle, and one click would show the leaderboard twice.
  EXPECT_EQ(LeaderboardButton()->onClick.RuntimeListenerCount(), 1u);
  ClickButton(LeaderboardButton());
  EXPECT_EQ(services.shown.size(), 1u);
}

}  // namespace
}  // namespace sb::test
