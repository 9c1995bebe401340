// The tutorial as the scene places it on the ball: the forward prompt comes first whatever the
// path, the left prompt only when the path starts to the left, and a first run never stalls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "gameplay/player_script.h"
#include "platform/engine.h"
#include "tests/support/game_fixture.h"
#include "ui/tutorial.h"

namespace sb::test {
namespace {

constexpr const char* kRight = "TAP TO MOVE RIGHT";
constexpr const char* kLeft = "TAP AGAIN TO MOVE LEFT";

class FirstRunTest : public GameFixture {
 protected:
  Tutorial* TheTutorial() { return Session().scene().FindObjectOfType<Tutorial>(true); }
  GameObject* Named(const char* name) { return ObjectsNamed(name, false).at(0); }
  Text* Message() { return Named("TutorialText")->GetComponent<Text>(); }
  // The first tile laid from the platform: to its left, or ahead of it.
  bool PathStartsLeft() { return PathTiles().at(0)->name == "LeftTile"; }
};

struct PathCase {
  int32_t seed;     // the first tiles are laid on wake, from the session's seed
  bool startsLeft;  // the path's first tile lies left of the platform rather than ahead of it
};

class FirstRunPathTest : public FirstRunTest, public testing::WithParamInterface<PathCase> {
 protected:
  FirstRunPathTest() { seed = GetParam().seed; }
};

TEST_P(FirstRunPathTest, ForwardPromptComesFirstAndTheRunNeverStalls) {
  RunFrame();
  Tutorial* tutorial = TheTutorial();
  EXPECT_EQ(tutorial->tutorialState, TutorialState::FORWARD) << "the platform is ahead from the first frame";
  EXPECT_TRUE(Named("TutorialHand")->activeSelf());
  bool left = GetParam().startsLeft;
  ASSERT_EQ(PathStartsLeft(), left) << "the case this seed stands for";
  EXPECT_EQ(Message()->text, left ? kLeft : kRight);

  PressPlay();  // its press is a tap: it answers the forward prompt
  EXPECT_EQ(tutorial->tutorialState, TutorialState::RIGHT);
  EXPECT_EQ(Player()->speed, left ? 0.0f : 12.0f) << "standing at the left prompt, or free to go";
  EXPECT_EQ(Message()->text, left ? kLeft : "");

  int stillFrames = 0, longestStill = 0;
  bool reached = AutoplayUntil(
      [&] {
        stillFrames = Player()->speed == 0 ? stillFrames + 1 : 0;
        longestStill = std::max(longestStill, stillFrames);
        return Player()->isDead || Player()->ScoreNum >= 12;
      },
      60 * 30);
  EXPECT_TRUE(reached);
  EXPECT_LE(longestStill, 1) << "a pause is answered by the next tap";
  EXPECT_FALSE(TheTutorial()->gameObject().activeSelf()) << "over after the first tap of the run";
  EXPECT_EQ(Message()->text, "");
  EXPECT_FALSE(Named("TutorialHand")->activeSelf());
}

INSTANTIATE_TEST_SUITE_P(Paths, FirstRunPathTest,
                         testing::Values(PathCase{1, true}, PathCase{2, false}, PathCase{3, true}, PathCase{5, false},
                                         PathCase{6, true}, PathCase{8, false}),
                         [](const testing::TestParamInfo<PathCase>& i) { return "Seed" + std::to_string(i.param.seed); });

TEST_F(FirstRunTest, StoredBestScoreLeavesTutorialMessageAndHandOff) {
  WriteBestScore(1);
  RunFrames(2);
  EXPECT_FALSE(TheTutorial()->gameObject().activeSelf());
  EXPECT_FALSE(Named("TutorialText")->activeSelf());
  EXPECT_FALSE(Named("TutorialHand")->activeSelf());
  PressPlay();
  Tap();
  EXPECT_EQ(Player()->speed, 12.0f);
}

}  // namespace
}  // namespace sb::test
