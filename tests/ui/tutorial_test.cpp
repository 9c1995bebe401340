// The first-run tutorial on its own: its two look-ahead rays, the prompts and resumes they cause,
// the message label and the sliding pointer, and their absence once a best score is stored.
#include "ui/tutorial.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/collider.h"
#include "engine/event.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/math.h"
#include "engine/physics_world.h"
#include "engine/preference_store.h"
#include "engine/scene.h"
#include "engine/transform.h"
#include "engine/ui_rect_transform.h"
#include "engine/ui_text.h"
#include "tests/engine/scene_fixture.h"
#include "ui/tutorial_hand.h"
#include "ui/tutorial_user_interface.h"

namespace sb {
namespace {

// Drives the tutorial through real scene frames, with box colliders as the tiles its rays can hit.
// A hit raises PauseGame with a message, which the label shows while the hand is switched on; a
// tap then raises UnPauseGame with an empty message, which clears the label, and the hand goes
// off. The fixture records both events in pauses and resumes, so tests can compare messages as
// well as state. The state goes from STAND to FORWARD at the first prompt, to RIGHT at its tap and
// to LEFT at the second tap, which ends the tutorial.
constexpr const char* kRight = "TAP TO MOVE RIGHT";
constexpr const char* kLeft = "TAP AGAIN TO MOVE LEFT";

// The tutorial at the origin with its axes unturned: forward is +z, left is -x.
class TutorialTest : public test::SceneFixture {
 protected:
  // PlayerPrefs and the two events are reached without an instance, and a HighestScore in the
  // store switches the tutorial off, so the store is closed at both ends of a test.
  TutorialTest() {
    PlayerPrefs::Close();
    pauseToken = Tutorial::PauseGame().Subscribe([this](const std::string& m) { pauses.push_back(m); });
    unpauseToken = Tutorial::UnPauseGame().Subscribe([this](const std::string& m) { resumes.push_back(m); });
  }
  // The handlers capture this fixture, so they have to be unsubscribed before it is gone; a later
  // Raise would otherwise write into dead vectors.
  ~TutorialTest() override {
    Tutorial::PauseGame().Unsubscribe(pauseToken);
    Tutorial::UnPauseGame().Unsubscribe(unpauseToken);
    PlayerPrefs::Close();
  }

  // Call it once at the start of a test, before the hand, label or tutorial pointers are used. The
  // hand begins off and out of view, so finding it active later means that a prompt or the test
  // itself switched it on.
  void Build() {
    scene.BeginBuild();
    hand = scene.CreateObject("Hand");
    hand->AddComponent<RectTransform>();
    const Vec3& at = hand->transform.localPosition;
    // Only x moves to the hidden place; y and z are carried over.
    hand->transform.localPosition = Vec3{TutorialHand::kHiddenX, at.y, at.z};
    hand->AddComponent<TutorialHand>();
    hand->SetActive(false);  // shown by a prompt
    label = scene.CreateObject("TutorialText")->AddComponent<Text>();
    label->gameObject().AddComponent<TutorialUserInterface>();
    tutorialObject = scene.CreateObject("Tutorial");
    tutorial = tutorialObject->AddComponent<Tutorial>();
    tutorial->_gameObject = hand;
    scene.EndBuild();
  }

  // A solid block named like a tile; Ahead and ToTheLeft put one 10 units along a ray.
  GameObject* Tile(const char* name, Vec3 centre, int layer = 0) {
    // The name matters, since it decides whether a hit prompts. With size 3, a block centred 10
    // units away has its near face at 8.5 and reaches 1.5 to either side of its ray, so a block
    // ahead is not met by the left ray, nor one on the left by the forward ray.
    GameObject* o = scene.CreateObject(name);
    o->layer = layer;
    o->transform.localPosition = centre;
    o->AddComponent<BoxCollider>()->size = {3, 3, 3};
    return o;
  }
  GameObject* Ahead(const char* name, int layer = 0) { return Tile(name, {0, 0, 10}, layer); }
  GameObject* ToTheLeft(const char* name) { return Tile(name, {-10, 0, 0}); }

  void TapFrame() {
    InputFrame input;
    input.keyTap = true;
    Frame(input);
  }

  GameObject* hand = nullptr;
  Text* label = nullptr;
  GameObject* tutorialObject = nullptr;
  Tutorial* tutorial = nullptr;
  std::vector<std::string> pauses, resumes;
  EventToken pauseToken, unpauseToken;
};

TEST_F(TutorialTest, WalksThroughTheTwoTurnsAndEnds) {
  Build();
  Frame();
  EXPECT_TRUE(pauses.empty());
  EXPECT_EQ(tutorial->tutorialState, TutorialState::STAND);

  GameObject* top = Ahead("TopTile");
  Frame();
  // An ASSERT, because back() on an empty vector is undefined and the test must stop here instead.
  ASSERT_FALSE(pauses.empty());
  EXPECT_EQ(pauses.back(), kRight);
  EXPECT_EQ(label->text, kRight);
  EXPECT_TRUE(hand->activeSelf());
  EXPECT_EQ(tutorial->tutorialState, TutorialState::FORWARD);

  pauses.clear();
  TapFrame();
  EXPECT_EQ(resumes, std::vector<std::string>{""});
  EXPECT_EQ(label->text, "");
  EXPECT_FALSE(hand->activeSelf());
  EXPECT_TRUE(tutorial->seenRight);
  EXPECT_EQ(tutorial->tutorialState, TutorialState::RIGHT);

  // The tap frame can raise the prompt once more before the tap answers it, so the list is emptied
  // again ahead of the frame that must stay quiet.
  pauses.clear();
  Frame();
  EXPECT_TRUE(pauses.empty()) << "a TopTile ahead no longer pauses after the first turn";
  // With this block off, the next prompt can come only from the one on the left, which bears the
  // same name.
  top->SetActive(false);

  ToTheLeft("TopTile");
  Frame();
  ASSERT_FALSE(pauses.empty());
  EXPECT_EQ(pauses.back(), kLeft);
  EXPECT_EQ(label->text, kLeft);
  EXPECT_TRUE(hand->activeSelf());
  // Unlike the first prompt, the second leaves the state as it was; only the tap moves it on to
  // LEFT.
  EXPECT_EQ(tutorial->tutorialState, TutorialState::RIGHT);

  resumes.clear();
  TapFrame();
  EXPECT_EQ(resumes, std::vector<std::string>{""});
  EXPECT_EQ(label->text, "");
  EXPECT_FALSE(hand->activeSelf());
  EXPECT_EQ(tutorial->tutorialState, TutorialState::LEFT);
  EXPECT_FALSE(tutorialObject->activeSelf()) << "the tutorial ends for this scene load";

  pauses.clear();
  // The left block is still in place, so silence here shows that the ended tutorial no longer
  // looks.
  Frame();
  EXPECT_TRUE(pauses.empty());
}

TEST_F(TutorialTest, PromptRepeatsEveryFrameUntilAnswered) {
  Build();
  Ahead("CurrentTile");
  Frames(3);
  EXPECT_EQ(pauses, std::vector<std::string>(3, kRight));
  EXPECT_TRUE(resumes.empty());
}

// One row of the sighting table. A null tile name places no block and a null message expects no
// prompt; name also becomes the test's name, so it must be unique and free of spaces.
struct SightingCase {
  const char* name;
  bool firstAnswered;  // the forward prompt has had its tap: the tutorial is in RIGHT
  const char* ahead;   // hit by the forward ray, or nothing
  const char* left;    // hit by the left ray, or nothing
  const char* shown;   // the message left showing, or nothing
  TutorialState state;
};

class TutorialSightingTest : public TutorialTest, public testing::WithParamInterface<SightingCase> {};

TEST_P(TutorialSightingTest, OnlyTheNamedTilesPrompt) {
  const SightingCase& c = GetParam();
  Build();
  if (c.ahead) Ahead(c.ahead);
  if (c.left) ToTheLeft(c.left);
  // Sets by hand what the first tap leaves behind, the flag and the state together, so pauses is
  // still empty when the one frame under test runs.
  if (c.firstAnswered) {
    tutorial->seenRight = true;
    tutorial->tutorialState = TutorialState::RIGHT;
  }
  Frame();
  if (c.shown) {
    ASSERT_FALSE(pauses.empty());
    EXPECT_EQ(pauses.back(), c.shown);
    EXPECT_EQ(label->text, c.shown);
    EXPECT_TRUE(hand->activeSelf());
  } else {
    EXPECT_TRUE(pauses.empty());
    EXPECT_FALSE(hand->activeSelf());
  }
  EXPECT_EQ(tutorial->tutorialState, c.state);
}

INSTANTIATE_TEST_SUITE_P(
    Tiles, TutorialSightingTest,
    testing::Values(SightingCase{"PlatformAhead", false, "CurrentTile", nullptr, kRight, TutorialState::FORWARD},
                    SightingCase{"TopTileAhead", false, "TopTile", nullptr, kRight, TutorialState::FORWARD},
                    SightingCase{"LeftTileAhead", false, "LeftTile", nullptr, nullptr, TutorialState::STAND},
                    SightingCase{"OtherObjectAhead", false, "Player", nullptr, nullptr, TutorialState::STAND},
                    // The left look waits for the first answer, so standing never shows the second prompt.
                    SightingCase{"TopTileBesideWhileStanding", false, nullptr, "TopTile", nullptr, TutorialState::STAND},
                    SightingCase{"TopTileBeside", true, nullptr, "TopTile", kLeft, TutorialState::RIGHT},
                    SightingCase{"LeftTileBeside", true, nullptr, "LeftTile", nullptr, TutorialState::RIGHT},
                    SightingCase{"PlatformAheadAfterFirstTurn", true, "CurrentTile", nullptr, nullptr, TutorialState::RIGHT},
                    // Both in one frame: the forward prompt wins; the left look waits for its answer.
                    SightingCase{"Both", false, "CurrentTile", "TopTile", kRight, TutorialState::FORWARD}),
    [](const testing::TestParamInfo<SightingCase>& i) { return i.param.name; });

// The same block on layer 0 does prompt, as the TopTileAhead case shows, so the layer alone makes
// the difference.
TEST_F(TutorialTest, TilesOutsideTheLayerMaskAreNotSeen) {
  Build();
  Ahead("TopTile", kIgnoreRaycastLayer);
  Frame();
  EXPECT_TRUE(pauses.empty());
}

TEST_F(TutorialTest, TapWithNoPromptWaitingOnlyHidesThePrompt) {
  Build();
  Frame();
  // Switched on by the test, as no tile is there to cause a prompt; otherwise the tap would have
  // nothing to hide.
  hand->SetActive(true);
  TapFrame();
  EXPECT_FALSE(hand->activeSelf());
  EXPECT_TRUE(resumes.empty());
  EXPECT_EQ(tutorial->tutorialState, TutorialState::STAND);
  EXPECT_TRUE(tutorialObject->activeSelf());
}

// This holds only if the rays are looked at before the tap is handled within a frame. In the other
// order the tap would find no prompt, and the state would end in FORWARD.
TEST_F(TutorialTest, TapInTheSameFrameAsThePromptAnswersIt) {
  Build();
  Ahead("TopTile");
  TapFrame();
  EXPECT_EQ(pauses, std::vector<std::string>{kRight});
  EXPECT_EQ(resumes, std::vector<std::string>{""});
  EXPECT_EQ(tutorial->tutorialState, TutorialState::RIGHT);
  EXPECT_FALSE(hand->activeSelf());
}

TEST_F(TutorialTest, StoredBestScoreSwitchesAllThreeOff) {
  // Stored before the objects are built, so that the score is already there when they start.
  PlayerPrefs::SetInt("HighestScore", 4);
  scene.BeginBuild();
  // Built here instead of with Build, which switches the hand off itself and would hide whether
  // the stored score does so.
  GameObject* shownHand = scene.CreateObject("Hand");
  shownHand->AddComponent<RectTransform>();
  shownHand->AddComponent<TutorialHand>();
  Text* text = scene.CreateObject("TutorialText")->AddComponent<Text>();
  text->gameObject().AddComponent<TutorialUserInterface>();
  GameObject* o = scene.CreateObject("Tutorial");
  o->AddComponent<Tutorial>()->_gameObject = shownHand;
  Ahead("CurrentTile");
  scene.EndBuild();
  Frames(2);
  EXPECT_FALSE(o->activeSelf());
  EXPECT_FALSE(text->gameObject().activeSelf());
  EXPECT_FALSE(shownHand->activeSelf());
  EXPECT_TRUE(pauses.empty()) << "no ray is cast";
  // The fixture is still subscribed and records this message too, so the check that pauses is
  // empty has to come first.
  Tutorial::PauseGame().Raise("late");
  EXPECT_EQ(text->text, "") << "the label did not subscribe";
}

TEST_F(TutorialTest, MessageLabelPulsesBetweenFaintAndFull) {
  Build();
  struct Sample {
    int frames;  // of 0.1 s each, from the start
    float alpha;
  };
  // 3 s down to 0.1, 1 s back up to 1, and again.
  const Sample samples[] = {{15, 0.55f}, {30, 0.1f}, {35, 0.55f}, {40, 1}, {70, 0.1f}};
  int done = 0;
  for (const Sample& s : samples) {
    Frames(s.frames - done);
    done = s.frames;
    EXPECT_NEAR(label->color.a, s.alpha, 0.02f) << "after " << s.frames << " frames";
  }
}

TEST_F(TutorialTest, HandSlidesInWhenShownAndOutWhenHidden) {
  Build();
  auto* rect = hand->GetComponent<RectTransform>();
  hand->SetActive(true);
  Frames(3);  // 0.3 of the 0.5 s, at an even pace
  float span = TutorialHand::kHiddenX - TutorialHand::kShownX;
  EXPECT_NEAR(hand->transform.localPosition.get().x, TutorialHand::kHiddenX - 0.6f * span, 1e-3f);
  // Brings the total to 0.6 s, past the 0.5 s slide, so the hand must stop exactly at the shown
  // place and not overshoot.
  Frames(3);
  EXPECT_FLOAT_EQ(hand->transform.localPosition.get().x, TutorialHand::kShownX);
  float shownLeft = rect->CanvasRect().x;

  hand->SetActive(false);
  // The slide out takes its full 0.5 s while the hand is already inactive.
  Frames(5);
  EXPECT_FLOAT_EQ(hand->transform.localPosition.get().x, TutorialHand::kHiddenX);
  EXPECT_NEAR(rect->CanvasRect().x - shownLeft, span, 1e-3f) << "the rectangle follows the slide";
  hand->SetActive(true);
  // No frame has run since the hand was switched on, so this reads the starting point of the new
  // slide.
  EXPECT_FLOAT_EQ(hand->transform.localPosition.get().x, TutorialHand::kHiddenX) << "shown again from where it slid out";
}

}  // namespace
}  // namespace sb
