// The run as the ball sees it: taps by game state, the colour and speed steps, the end of a run.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "engine/device.h"
#include "gameplay/player_movement.h"
#include "gameplay/player_script.h"
#include "gameplay/tile_manager.h"
#include "engine/collider.h"
#include "engine/event.h"
#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/mesh_renderer.h"
#include "engine/preference_store.h"
#include "engine/scene.h"
#include "engine/transform.h"
#include "progress/player_data.h"
#include "sdk/services/fake_game_services.h"
#include "tests/support/game_fixture.h"
#include "ui/ui_manger.h"

namespace sb::test {
namespace {

Vec3 Heading() { return PlayerScript::Instance()->GetComponent<PlayerMovement>()->dir; }
Vec3 BallAt() { return PlayerScript::Instance()->transform().position(); }

using BallStateTest = RunFixture;

TEST_F(BallStateTest, TapInTheMainMenuNeitherMovesNorScores) {
  RunFrames(5);
  Vec3 before = BallAt();
  for (int i = 0; i < 3; ++i) {
    TapOpenScreen();
    RunFrames(10);
  }
  EXPECT_EQ(Player()->ScoreNum, 0);
  EXPECT_EQ(Heading(), Vec3::Zero());
  // The position is compared with a small tolerance because the ball rests on the platform under
  // physics while the frames run.
  EXPECT_NEAR(Vec3::Magnitude(BallAt() - before), 0, 1e-4f);
  EXPECT_EQ(Player()->GetPlayState(), PlayState::MAINMENU);
}

TEST_F(BallStateTest, TapsAfterPlayScoreAndSwapTheHeading) {
  PressPlay();
  EXPECT_EQ(Player()->GetPlayState(), PlayState::NORMAL);
  EXPECT_EQ(Player()->ScoreNum, 0) << "pressing Play is no tap of the run";
  struct Step {
    int32_t score;
    Vec3 heading;
  };
  // The first tap both starts the run and scores, so odd scores go left and even ones forward.
  for (Step step : {Step{1, Vec3::Left()}, Step{2, Vec3::Forward()}, Step{3, Vec3::Left()}}) {
    Tap();
    EXPECT_EQ(Player()->ScoreNum, step.score);
    EXPECT_EQ(Heading(), step.heading) << "after tap " << step.score;
  }
}

TEST_F(BallStateTest, DeadBallKeepsItsHeadingAndIgnoresTaps) {
  PressPlay();
  Tap();
  ASSERT_TRUE(RunUntilDead(600));
  Vec3 heading = Heading();
  int32_t score = Player()->ScoreNum;
  Vec3 before = BallAt();
  const int frames = 20;
  // A tap takes two frames, the press and the release, hence the step of two: ten taps fill
  // exactly the 20 frames that the distance below is computed from.
  for (int i = 0; i < frames; i += 2) TapOpenScreen();
  EXPECT_EQ(Heading(), heading);
  EXPECT_EQ(Player()->ScoreNum, score);
  Vec3 moved = BallAt() - before;
  moved.y = 0;  // it falls as well
  // The move is split along the heading and across it. Along it the dead ball still covers its
  // full speed, 12 * 20 / 60 = 4 units; the remainder across it must be zero, which shows that
  // none of the ten taps turned it.
  EXPECT_NEAR(Vec3::Dot(moved, heading), Player()->speed * dt * frames, 1e-3f);
  EXPECT_NEAR(Vec3::Magnitude(moved - heading * Vec3::Dot(moved, heading)), 0, 1e-4f);
}

class ColourSpeedTest : public RunFixture {
 protected:
  void SetUp() override {
    // The listener captures this fixture, so TearDown must unsubscribe it before the fixture is
    // destroyed, or a later event would call into a dead object.
    token = PlayerScript::ScoreMultipleOfFifty().Subscribe([this] { ++events; });
  }
  void TearDown() override { PlayerScript::ScoreMultipleOfFifty().Unsubscribe(token); }

  // A tile colour is opaque and each channel is a whole byte from 100 to 254 divided by 255.
  // Scaling back by 255 must therefore land on an integer, give or take float rounding.
  static void ExpectTileColour(Color c) {
    for (float v : {c.r, c.g, c.b}) {
      float bytes = v * 255;
      EXPECT_NEAR(bytes, std::round(bytes), 1e-3f);
      EXPECT_GE(std::round(bytes), 100);
      EXPECT_LE(std::round(bytes), 254);
    }
    EXPECT_FLOAT_EQ(c.a, 1);
  }

  EventToken token;
  int events = 0;
};

TEST_F(ColourSpeedTest, EachFiftyChangesTheColourOnceAndEachHundredAddsSpeedUpTo22) {
  PressPlay();  // standing on the platform until the first tap, so the score can be set freely
  struct Step {
    int32_t score;
    int events;
    float speed;
  };
  // Every multiple of fifty adds one event, but only the even ones add two to the speed: 12 at the
  // start, 14 at 100 and 22 at 500. The rows for 600 and 700 show that colours go on changing
  // after the speed has stopped at its cap.
  const Step steps[] = {{49, 0, 12},   {50, 1, 12},   {99, 1, 12},   {100, 2, 14},  {150, 3, 14},  {200, 4, 16},
                        {250, 5, 16},  {300, 6, 18},  {350, 7, 18},  {400, 8, 20},  {450, 9, 20},  {500, 10, 22},
                        {550, 11, 22}, {600, 12, 22}, {650, 13, 22}, {700, 14, 22}};
  for (const Step& step : steps) {
    // Taken before the score is set, so a score such as 99 can be checked to leave the colour
    // alone and one such as 100 to replace it.
    Color target = Player()->newColor;
    Player()->ScoreNum = step.score;
    // The score stands still for three frames. A check that fired on every frame at a multiple of
    // fifty would count three events here instead of one.
    RunFrames(3);
    SCOPED_TRACE(step.score);
    EXPECT_EQ(events, step.events);
    EXPECT_FLOAT_EQ(Player()->speed, step.speed);
    if (step.score % 50 == 0) {
      EXPECT_FALSE(Player()->newColor == target);
      ExpectTileColour(Player()->newColor);
    } else {
      EXPECT_TRUE(Player()->newColor == target);
    }
  }
}

TEST_F(ColourSpeedTest, NewColoursSpanTheWholeRange) {
  PressPlay();
  // The bounds start inverted, so the first colour replaces both. The 300 colours give 900 channel
  // values, enough for the lowest to come within five of 100 and the highest within five of 254.
  float low = 1, high = 0;
  for (int k = 1; k <= 300; ++k) {
    Player()->ScoreNum = 50 * k;
    // One frame for each score is enough, since each is a new multiple of fifty and must raise its
    // own event.
    RunFrame();
    Color c = Player()->newColor;
    ExpectTileColour(c);
    low = std::min({low, c.r, c.g, c.b});
    high = std::max({high, c.r, c.g, c.b});
  }
  EXPECT_EQ(events, 300);
  EXPECT_LT(low * 255, 105);
  EXPECT_GT(high * 255, 249);
}

TEST_F(ColourSpeedTest, TappingThroughFiftyTurnsTheSharedTileMaterial) {
  PressPlay();
  Color start = Player()->TileMaterial->color;
  // Here the score is reached by real taps rather than set. Stopping at 49 first pins down that
  // the event and the new colour belong to the fiftieth point and not to an earlier one.
  ASSERT_TRUE(AutoplayUntil([] { return PlayerScript::Instance()->ScoreNum >= 49; }, 6000));
  EXPECT_EQ(events, 0);
  EXPECT_TRUE(Player()->newColor == start);
  ASSERT_TRUE(AutoplayUntil([] { return PlayerScript::Instance()->ScoreNum >= 50; }, 600));
  EXPECT_EQ(events, 1);
  EXPECT_FLOAT_EQ(Player()->speed, 12);
  // newColor is the target, set at once; the material's own colour only eases towards it over the
  // following frames.
  Color target = Player()->newColor;
  ASSERT_FALSE(target == start);
  Autoplay(180);
  ASSERT_FALSE(Player()->isDead);
  // Still one event: the bot's further taps must not have reached 100, or the target would have
  // changed during the easing.
  EXPECT_EQ(events, 1);
  // Three seconds of easing bring the path close to the new colour; every tile shares the material.
  Color now = Player()->TileMaterial->color;
  EXPECT_NEAR(now.r, target.r, 0.01f);
  EXPECT_NEAR(now.g, target.g, 0.01f);
  EXPECT_NEAR(now.b, target.b, 0.01f);
  // Comparing the pointers, not the colours, proves that the tiles share one material, which is
  // why easing a single colour turns the whole path.
  for (GameObject* tile : PathTiles())
    EXPECT_EQ(tile->Find("Tile/Mesh")->GetComponent<MeshRenderer>()->material, Player()->TileMaterial);
}

using EndOfRunTest = RunFixture;

TEST_F(EndOfRunTest, RunningOffThePathShowsTheGameOverPanel) {
  PressPlay();
  Tap();
  // The second tap turns the ball forward and makes the score 2. With no best stored, that score
  // also becomes the best shown on the panel.
  Tap();
  ASSERT_TRUE(RunUntilDead(600));
  UiManger* ui = Ui();
  EXPECT_TRUE(ui->gameOverMenu->activeSelf());
  EXPECT_FALSE(ui->ScoreParent->gameObject().activeSelf());
  EXPECT_FALSE(ui->HighLabel->gameObject().activeSelf());
  EXPECT_EQ(ui->gameOverScore->text, "2");
  EXPECT_EQ(ui->gameOverHighScore->text, "2");
}

struct BestScoreCase {
  const char* name;
  std::optional<int> storedBest;
  int32_t score;
  std::optional<int> bestAfter;  // nothing: the key stays absent
  // Kept apart from bestAfter because a key can exist without a write: a stored 12 met by a score
  // of 12 or 11 stays 12 and the file is not touched.
  bool prefsWritten;
};

class BestScoreTest : public RunFixture, public testing::WithParamInterface<BestScoreCase> {};

TEST_P(BestScoreTest, BestScoreIsWrittenOnlyWhenBeaten) {
  const BestScoreCase& c = GetParam();
  // The best must be on disk before the session starts, because the preferences are read into
  // memory then.
  if (c.storedBest) WriteBestScore(*c.storedBest);
  StartSession();
  // Loaded into memory at start; a write recreates the file.
  std::filesystem::remove(PrefsFile());
  PressPlay();
  Tap();
  // Set after the tap, which starts the run and scores a point of its own. Set earlier, the score
  // at the end would be one too high and the case of no points could not be reached.
  Player()->ScoreNum = c.score;
  ASSERT_TRUE(RunUntilDead(600));
  EXPECT_EQ(PlayerPrefs::HasKey("HighestScore"), c.bestAfter.has_value());
  if (c.bestAfter) {
    EXPECT_EQ(PlayerPrefs::GetInt("HighestScore"), *c.bestAfter);
  }
  EXPECT_EQ(std::filesystem::exists(PrefsFile()), c.prefsWritten);
  if (c.prefsWritten) {
    EXPECT_NE(TempFolder::ReadText(PrefsFile()).find("\"HighestScore\": " + std::to_string(*c.bestAfter)),
              std::string::npos);
  }
  EXPECT_EQ(Ui()->gameOverScore->text, std::to_string(c.score));
  // With no best stored the panel shows 0, although no key is created for it.
  EXPECT_EQ(Ui()->gameOverHighScore->text, std::to_string(c.bestAfter.value_or(0)));
}

INSTANTIATE_TEST_SUITE_P(Runs, BestScoreTest,
                         testing::Values(BestScoreCase{"FirstLaunchNoPoints", std::nullopt, 0, std::nullopt, false},
                                         BestScoreCase{"FirstLaunchSomePoints", std::nullopt, 7, 7, true},
                                         BestScoreCase{"Equal", 12, 12, 12, false},
                                         BestScoreCase{"Below", 12, 11, 12, false},
                                         BestScoreCase{"Beaten", 12, 13, 13, true}),
                         [](const testing::TestParamInfo<BestScoreCase>& i) { return i.param.name; });

// A score past the best is told once per new score, and the label above the run shows after each
// frame what it showed when the score was told on every frame.
struct BestLabelCase {
  const char* name;
  std::optional<int> storedBest;
  std::vector<int32_t> scores;       // the score in each frame
  std::vector<int32_t> told;         // what the listeners hear, in order
  std::vector<const char*> labels;   // the label after each frame
};

class BestLabelTest : public RunFixture, public testing::WithParamInterface<BestLabelCase> {};

TEST_P(BestLabelTest, LabelFollowsEachNewScorePastTheBest) {
  const BestLabelCase& c = GetParam();
  if (c.storedBest) WriteBestScore(*c.storedBest);
  // The 40 gives the label something to show that cannot be mistaken for a score: it stands there
  // until a score passes the best.
  WriteSaveFile(R"({"diamonds": 40})");
  PressPlay();  // standing on the platform until the first tap, so the score can be set freely
  std::vector<int32_t> told;
  EventToken token = PlayerScript::BestScoreBeaten().Subscribe([&](int32_t score) { told.push_back(score); });
  // Scores and labels are indexed together, so a case needs one label for each score; told may be
  // shorter.
  for (size_t i = 0; i < c.scores.size(); ++i) {
    Player()->ScoreNum = c.scores[i];
    RunFrame();
    EXPECT_EQ(Ui()->HighLabel->text, c.labels[i]) << "after frame " << i;
  }
  // The listener holds a reference to the local vector, so it has to go before the test returns.
  PlayerScript::BestScoreBeaten().Unsubscribe(token);
  EXPECT_EQ(told, c.told);
}

// A missing best counts as 0, so a score of 0 is not past it and the label keeps 40. In the last
// case the best is 5: 7 is told once, falling back to 3 tells nothing and leaves 7 on the label,
// and 9 is told as a new high.
INSTANTIATE_TEST_SUITE_P(
    Runs, BestLabelTest,
    testing::Values(BestLabelCase{"NoBestYet", std::nullopt, {0, 0, 1, 1, 1, 2}, {1, 2}, {"40", "40", "1", "1", "1", "2"}},
                    BestLabelCase{"NeverPastTheBest", 5, {3, 5, 5, 4}, {}, {"40", "40", "40", "40"}},
                    BestLabelCase{"PastTheBestThenStill", 5, {5, 6, 6, 6, 8, 8}, {6, 8}, {"40", "6", "6", "6", "8", "8"}},
                    BestLabelCase{"SetBackBelowTheBest", 5, {7, 7, 3, 9}, {7, 9}, {"7", "7", "7", "9"}}),
    [](const testing::TestParamInfo<BestLabelCase>& i) { return i.param.name; });

TEST_F(EndOfRunTest, OncePerRunActionsHappenOnceWhenTheExitCheckFailsAgain) {
  WriteSaveFile(R"({"diamonds": 300})");
  PressPlay();
  Tap();
  Player()->diamondNum = 6;
  // Declared before the install so that it is destroyed after it, and the installed service never
  // points at a dead object.
  FakeGameServices leaderboard;
  ScopedInstall<InstalledGameServices, FakeGameServices> installed(leaderboard);
  int vibrations = Device::VibrationCount();
  ASSERT_TRUE(RunUntilDead(600));
  EXPECT_NE(TempFolder::ReadText(SaveFile()).find("\"diamonds\": 306"), std::string::npos);
  // The first save has been checked; with the file gone, a second save would show itself by
  // bringing it back.
  std::filesystem::remove(SaveFile());
  // The falling ball leaves a tile's volume twice more with nothing below it.
  Collider* ball = Player()->GetComponent<Collider>();
  std::vector<BoxCollider*> boxes;
  Tiles()->currentTile->GetComponents(boxes);
  // The tile has more than one box, and the trigger is taken from whichever end of the list holds
  // it.
  Collider* volume = boxes.back()->isTrigger ? boxes.back() : boxes.front();
  for (int i = 0; i < 2; ++i) {
    RunFrame();
    // The exit is dispatched by hand, so the check runs again on a run that has already ended.
    // With the exit that killed the ball this makes the three failures counted in flag.
    Session().scene().DispatchTriggerExit(*ball, *volume);
  }
  RunFrames(5);
  EXPECT_EQ(Player()->flag, 3) << "the exit check should have failed three times";
  EXPECT_EQ(leaderboard.reports.size(), 1u);
  EXPECT_EQ(Device::VibrationCount(), vibrations + 1);
  EXPECT_EQ(Progress()->Data().diamonds, 306u);
  EXPECT_FALSE(std::filesystem::exists(SaveFile())) << "saved again";
  EXPECT_TRUE(Ui()->gameOverMenu->activeSelf());
  // The panel shows the diamonds of this run, not the balance of 306.
  EXPECT_EQ(Ui()->diamondsText->text, "6");
}

}  // namespace
}  // namespace sb::test
