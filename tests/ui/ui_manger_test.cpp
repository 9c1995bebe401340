// The screens around a run: main-menu labels, the in-run score, cash labels, the play label's pulse
// and the retry.
#include <gtest/gtest.h>

#include <optional>

#include "gameplay/player_script.h"
#include "engine/game_object.h"
#include "engine/ref.h"
#include "engine/ui_text.h"
#include "progress/player_data.h"
#include "tests/support/game_fixture.h"
#include "ui/ui_manger.h"

namespace sb::test {
namespace {

// Checks the labels and panels of a whole game session, launched by the fixture from a stored best
// score and a save file. Tests write those files before the first frames, or before a retry,
// because the balance is read as the scene loads; then they tap, press play or call the screen's
// methods and read the label texts.
struct LaunchCase {
  const char* name;
  std::optional<int> storedBest;
  std::optional<std::string> saveFile;
  std::optional<std::string> bestText, diamondsText;  // nothing: the label is hidden
};

class MainMenuLabelsTest : public RunFixture, public testing::WithParamInterface<LaunchCase> {};

TEST_P(MainMenuLabelsTest, ShowBestScoreAndBalanceOnceAScoreIsStored) {
  const LaunchCase& c = GetParam();
  if (c.storedBest) WriteBestScore(*c.storedBest);
  if (c.saveFile) WriteSaveFile(*c.saveFile);
  RunFrames(2);
  UiManger* ui = Ui();
  EXPECT_EQ(ui->bestScoreText->gameObject().activeSelf(), c.bestText.has_value());
  EXPECT_EQ(ui->diamondScoreText->gameObject().activeSelf(), c.diamondsText.has_value());
  // Without an expected text the label is compared with itself, which always passes, so a hidden
  // label is checked for visibility only.
  EXPECT_EQ(ui->bestScoreText->text, c.bestText.value_or(ui->bestScoreText->text));
  EXPECT_EQ(ui->diamondScoreText->text, c.diamondsText.value_or(ui->diamondScoreText->text));
  EXPECT_TRUE(ui->mainMenuPanel->activeSelf());
}

// The stored score decides both labels: 300 diamonds without a score show neither, while a score
// of 5 without a save file shows a balance of 0.
INSTANTIATE_TEST_SUITE_P(
    Launches, MainMenuLabelsTest,
    testing::Values(LaunchCase{"Returning", 12, R"({"diamonds": 300})", "Best Score : 12", "Diamonds : 300"},
                    LaunchCase{"FirstStart", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
                    LaunchCase{"BalanceButNoScore", std::nullopt, R"({"diamonds": 300})", std::nullopt, std::nullopt},
                    LaunchCase{"ScoreButNoSave", 5, std::nullopt, "Best Score : 5", "Diamonds : 0"}),
    [](const testing::TestParamInfo<LaunchCase>& i) { return i.param.name; });

using HudTest = RunFixture;

TEST_F(HudTest, MainMenuTapWritesZeroButKeepsTheScoreHidden) {
  RunFrames(2);
  UiManger* ui = Ui();
  ui->ScoreLabel->text = "stale";
  TapOpenScreen();
  EXPECT_EQ(ui->ScoreLabel->text, "0");
  EXPECT_FALSE(ui->ScoreParent->gameObject().activeSelf());
  PressPlay();
  Tap();
  EXPECT_EQ(ui->ScoreLabel->text, "1");
  EXPECT_TRUE(ui->ScoreParent->gameObject().activeSelf());
}

TEST_F(HudTest, CashLabels) {
  RunFrames(1);
  Ui()->UpdateCash("45");
  EXPECT_EQ(Ui()->HighLabel->text, "45");
  Ui()->UpdateMainMenuCash("45");
  EXPECT_EQ(Ui()->mainMenuDiamond->text, "Diamonds : 45");
}

// Despite its name, the label holds the diamond balance, not a best score.
TEST_F(HudTest, HighLabelShowsTheBalanceAtStart) {
  WriteSaveFile(R"({"diamonds": 77})");
  RunFrames(2);
  EXPECT_EQ(Ui()->HighLabel->text, "77");
}

TEST_F(HudTest, PlayLabelPulsesBetweenFullAndATenth) {
  StartSession();
  Text* label = Ui()->playButton->GetComponentInChildren<Text>();
  ASSERT_NE(label, nullptr);
  struct Moment {
    int frame;  // at 60 frames a second
    float alpha;
  };
  // Frames are totals since the session started. The label fades for 180 frames and returns in 60,
  // so frame 90 gives 1 - 0.9 / 2 = 0.55 and frame 480 ends the second cycle at full.
  int at = 0;
  for (Moment m : {Moment{90, 0.55f}, Moment{180, 0.1f}, Moment{210, 0.55f}, Moment{240, 1.0f}, Moment{330, 0.55f},
                   Moment{420, 0.1f}, Moment{480, 1.0f}}) {
    RunFrames(m.frame - at);
    at = m.frame;
    EXPECT_NEAR(label->color.a, m.alpha, 0.02f) << "after " << m.frame / 60.0f << " s";
  }
}

TEST_F(HudTest, RetryLoadsTheSceneAgainAndReadsTheSaveFile) {
  PressPlay();
  Tap();
  ASSERT_TRUE(RunUntilDead(600));
  // A Ref turns false once its object is destroyed, which a plain pointer could not show.
  Ref<PlayerScript> before = Player();
  // Written after the death and before the click, so 999 can reach the new scene only by a fresh
  // read of the file.
  WriteSaveFile(R"({"diamonds": 999})");
  ClickButton(Ui()->retryButton);
  RunFrame();
  EXPECT_FALSE(before) << "the old scene is gone";
  ASSERT_NE(Player(), nullptr);
  EXPECT_EQ(Player()->GetPlayState(), PlayState::MAINMENU);
  EXPECT_FALSE(Player()->isDead);
  EXPECT_EQ(Player()->ScoreNum, 0);
  EXPECT_TRUE(Ui()->mainMenuPanel->activeSelf());
  EXPECT_FALSE(Ui()->gameOverMenu->activeSelf());
  EXPECT_EQ(Progress()->Data().diamonds, 999u);
  EXPECT_EQ(Ui()->diamondScoreText->text, "Diamonds : 999");
  // And the new run plays.
  PressPlay();
  // A score of 1 after one tap shows that counting began again from 0 and that the reloaded scene
  // takes input.
  Tap();
  EXPECT_EQ(Player()->ScoreNum, 1);
}

}  // namespace
}  // namespace sb::test
