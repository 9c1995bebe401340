// The tutorial as a first-time player meets it in the real scene: nothing over the main menu,
// "TAP TO MOVE RIGHT" while the ball waits after Play, a stop at the path's first corner with
// "TAP AGAIN TO MOVE LEFT", one tap to turn there, and a run that goes on without a stall.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "gameplay/player_movement.h"
#include "gameplay/player_script.h"
#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/scene.h"
#include "engine/transform.h"
#include "engine/ui_button.h"
#include "engine/ui_text.h"
#include "tests/support/game_fixture.h"
#include "ui/tutorial.h"
#include "ui/ui_manger.h"
#include "engine/ui_canvas.h"
#include "engine/ui_rect_transform.h"

namespace sb::test {
namespace {

constexpr const char* kRight = "TAP TO MOVE RIGHT";
constexpr const char* kLeft = "TAP AGAIN TO MOVE LEFT";

class FirstRunTest : public GameFixture {
 protected:
  Tutorial* TheTutorial() { return Session().scene().FindObjectOfType<Tutorial>(true); }
  GameObject* Named(const char* name) { return ObjectsNamed(name, false).at(0); }
  Text* Message() { return Named("TutorialText")->GetComponent<Text>(); }
  bool HandShown() { return Named("TutorialHand")->activeSelf(); }
  // Once slid in, the hand lies wholly on the screen while it points.
  void ExpectHandWhollyOnScreen() {
    const Vec2 screen = Named("Canvas")->GetComponent<Canvas>()->Size();
    const Rect hand = Named("TutorialHand")->GetComponent<RectTransform>()->CanvasRect();
    EXPECT_GT(hand.width, 100.0f);
    EXPECT_TRUE(hand.x >= 0 && hand.y >= 0 && hand.x + hand.width <= screen.x && hand.y + hand.height <= screen.y)
        << hand.x << ", " << hand.y << " " << hand.width << " x " << hand.height;
  }
  bool PathStartsLeft() { return PathTiles().at(0)->name == "LeftTile"; }
  Button* ButtonNamed(const char* name) { return Named(name)->GetComponent<Button>(); }

  // Runs untapped frames until the ball stops; how many it took, or -1.
  int FramesUntilStopped(int maxFrames) {
    for (int i = 1; i <= maxFrames; ++i) {
      RunFrame();
      if (Player()->speed == 0) return i;
    }
    return -1;
  }
  // The first tile of the path laid ahead (+z) rather than to the left: the tile the first turn
  // goes onto.
  GameObject* FirstTopTile() {
    for (GameObject* t : PathTiles())
      if (t->name == "TopTile") return t;
    return nullptr;
  }
};

TEST_F(FirstRunTest, NoPromptOverTheMainMenuWhateverPanelIsOpenedAndClosed) {
  RunFrames(3);
  for (const char* open : {"SettingsButton", "ShopButton", "CreditButton"}) {
    SCOPED_TRACE(open);
    ClickButton(ButtonNamed(open));
    RunFrames(3);
    for (GameObject* close : ObjectsNamed("CloseButton", true)) {
      if (close->activeInHierarchy()) ClickButton(close->GetComponent<Button>());
    }
    RunFrames(3);
    EXPECT_EQ(TheTutorial()->tutorialState, TutorialState::STAND);
    EXPECT_EQ(Message()->text, "");
    EXPECT_FALSE(HandShown());
    EXPECT_EQ(Player()->ScoreNum, 0);
  }
}

struct PathCase {
  int32_t seed;     // the first tiles are laid on wake, from the session's seed
  bool startsLeft;  // the path's first tile lies left of the platform rather than ahead of it
};

class FirstRunPathTest : public FirstRunTest, public testing::WithParamInterface<PathCase> {
 protected:
  FirstRunPathTest() { seed = GetParam().seed; }
};

TEST_P(FirstRunPathTest, StopsAtTheFirstTwoTurnsAndEachTapResumes) {
  RunFrame();
  ASSERT_EQ(PathStartsLeft(), GetParam().startsLeft) << "the case this seed stands for";

  // Play is the button's press, not an answer: the first prompt comes up and waits.
  PressPlay();
  RunFrames(30);
  EXPECT_EQ(TheTutorial()->tutorialState, TutorialState::FORWARD);
  EXPECT_EQ(Message()->text, kRight);
  EXPECT_TRUE(HandShown());
  EXPECT_EQ(Player()->ScoreNum, 0);
  EXPECT_EQ(Player()->speed, 0.0f);
  RunFrames(10);
  ExpectHandWhollyOnScreen();

  Tap();
  EXPECT_EQ(TheTutorial()->tutorialState, TutorialState::RIGHT);
  EXPECT_EQ(Message()->text, "");
  EXPECT_FALSE(HandShown());
  EXPECT_EQ(Player()->ScoreNum, 1);

  // Off along the first heading, then stopped in the middle of the corner tile.
  int took = FramesUntilStopped(60 * 5);
  ASSERT_GT(took, 0) << "the ball never stopped at the first corner";
  Vec3 stoppedAt = Player()->transform().position();
  GameObject* turnOnto = FirstTopTile();
  ASSERT_NE(turnOnto, nullptr);
  Vec3 next = turnOnto->transform.position();
  EXPECT_LT(std::abs(stoppedAt.x - next.x), 0.5f) << "stopped beside the tile the turn goes onto";
  EXPECT_NEAR(next.z - stoppedAt.z, 3.0f, 0.01f);
  EXPECT_EQ(Message()->text, kLeft);
  EXPECT_TRUE(HandShown());

  // A player who does not tap waits as long as they like, on the tile.
  RunFrames(60 * 10);
  ExpectHandWhollyOnScreen();
  EXPECT_EQ(Player()->speed, 0.0f);
  EXPECT_NEAR(Vec3::Magnitude(Player()->transform().position() - stoppedAt), 0.0f, 1e-3f);
  EXPECT_FALSE(Player()->isDead);

  Tap();
  EXPECT_EQ(Player()->speed, 12.0f);
  EXPECT_EQ(Player()->GetComponent<PlayerMovement>()->dir, Vec3::Forward()) << "the tap made the turn";
  EXPECT_EQ(Message()->text, "");
  EXPECT_FALSE(HandShown());
  EXPECT_FALSE(TheTutorial()->gameObject().activeSelf()) << "over for this scene load";

  int stillFrames = 0, longestStill = 0;
  bool reached = AutoplayUntil(
      [&] {
        stillFrames = Player()->speed == 0 ? stillFrames + 1 : 0;
        longestStill = std::max(longestStill, stillFrames);
        return Player()->isDead || Player()->ScoreNum >= 12;
      },
      60 * 30);
  EXPECT_TRUE(reached);
  EXPECT_FALSE(Player()->isDead);
  EXPECT_EQ(longestStill, 0) << "no prompt after the tutorial ended";
}

INSTANTIATE_TEST_SUITE_P(Paths, FirstRunPathTest,
                         testing::Values(PathCase{1, true}, PathCase{2, false}, PathCase{3, true}, PathCase{5, false},
                                         PathCase{6, true}, PathCase{8, false}),
                         [](const testing::TestParamInfo<PathCase>& i) {
                           return std::string(i.param.startsLeft ? "StartsLeft" : "StartsForward") + "Seed" +
                                  std::to_string(i.param.seed);
                         });

TEST_F(FirstRunTest, AutoplayCompletesAFirstRunThroughThePrompts) {
  PressPlay();
  int longestStill = 0, still = 0;
  bool reached = AutoplayUntil(
      [&] {
        still = Player()->speed == 0 ? still + 1 : 0;
        longestStill = std::max(longestStill, still);
        return Player()->ScoreNum >= 20;
      },
      60 * 60);
  EXPECT_TRUE(reached);
  EXPECT_LE(longestStill, 1) << "each prompt answered by the bot's next tap";
  EXPECT_EQ(TheTutorial()->tutorialState, TutorialState::LEFT);
}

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
