// The scale transitions of panels, banners and buttons, by their timings.
#include <gtest/gtest.h>

#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/scene.h"
#include "engine/transform.h"
#include "engine/ui_rect_transform.h"
#include "tests/engine/scene_fixture.h"
#include "ui/pop_and_fade_trasition.h"
#include "ui/pop_up_pop_in_transition.h"
#include "ui/pop_up_transition.h"

namespace sb {
namespace {

// Runs the scale transitions on bare scene objects and compares their scale and active flag with
// the expected timings. A test builds its objects, starts the transition, then calls RunTo with
// rising times and samples in between. The clock in elapsed runs on through the whole test, so
// times count from its first frame, not from the last activation.
class TransitionTest : public test::SceneFixture {
 protected:
  TransitionTest() { dt = 0.01f; }

  // A user-interface object, switched off until the test opens it.
  GameObject* UiObject(const char* name, Transform* parent = nullptr) {
    GameObject* o = scene.CreateObject(name, parent);
    o->AddComponent<RectTransform>();
    return o;
  }
  // Runs frames until the clock reads about `seconds` since the test's first frame.
  void RunTo(float seconds) {
    // Half a step of slack keeps rounding in the sum from adding a frame: for 0.3 the loop runs
    // while elapsed is below 0.295, which gives 30 frames. A time already reached runs none.
    while (elapsed + dt / 2 < seconds) {
      Frame();
      elapsed += dt;
    }
  }
  static void ExpectScale(const GameObject* o, float s, const char* when) {
    Vec3 v = o->transform.localScale;
    EXPECT_NEAR(v.x, s, 0.01f) << o->name << " " << when;
    EXPECT_NEAR(v.y, s, 0.01f) << o->name << " " << when;
  }

  float elapsed = 0;
};

TEST_F(TransitionTest, BannerPopsInHoldsAndSwitchesOffAfterTwoPointSixSeconds) {
  GameObject* banner = UiObject("Banner");
  banner->SetActive(false);
  banner->AddComponent<PopAndFadeTrasition>();
  banner->SetActive(true);
  EXPECT_EQ(banner->transform.localScale, (Vec3{0, 0, 1})) << "grows from nothing";
  RunTo(0.3f);
  ExpectScale(banner, 0.5f, "half way in");
  RunTo(0.65f);
  ExpectScale(banner, 1, "popped in");
  RunTo(2.55f);
  EXPECT_TRUE(banner->activeSelf());
  ExpectScale(banner, 1, "held");
  RunTo(2.65f);
  EXPECT_FALSE(banner->activeSelf());
}

TEST_F(TransitionTest, SecondActivationWhileUpDoesNotExtendTheBanner) {
  GameObject* banner = UiObject("Banner");
  banner->SetActive(false);
  banner->AddComponent<PopAndFadeTrasition>();
  banner->SetActive(true);
  RunTo(1.0f);
  // Had this restarted the sequence, the banner would stay up until about 3.6 s and the check
  // after 2.65 would fail.
  banner->SetActive(true);  // as a second message does
  ExpectScale(banner, 1, "not popped in again");
  RunTo(2.65f);
  EXPECT_FALSE(banner->activeSelf());

  banner->SetActive(true);  // a new enabling starts a whole new sequence
  // About 2.65 here, so the second sequence is due to end near 5.25, between the two checks below.
  float reopened = elapsed;
  RunTo(reopened + 2.55f);
  EXPECT_TRUE(banner->activeSelf());
  RunTo(reopened + 2.65f);
  EXPECT_FALSE(banner->activeSelf());
}

TEST_F(TransitionTest, ButtonBreathesBetweenOnePointOneAndZeroPointNine) {
  GameObject* button = UiObject("PlayButton");
  button->AddComponent<PopUpPopInTransition>();
  struct Sample {
    float at, scale;
  };
  // The first half second goes from 1 to 1.1, then each half second swings between 1.1 and 0.9, so
  // 0.75 reads 1.0. The samples at 4.5 and 5.0 would show drift.
  const Sample samples[] = {{0.25f, 1.05f}, {0.5f, 1.1f}, {0.75f, 1.0f}, {1.0f, 0.9f},
                            {1.5f, 1.1f},   {2.0f, 0.9f}, {4.5f, 1.1f}, {5.0f, 0.9f}};
  for (const Sample& s : samples) {
    RunTo(s.at);
    ExpectScale(button, s.scale, "in the cycle");
  }
}

TEST_F(TransitionTest, PanelGrowsItsObjectsTogetherAndShrinksThemWhenClosed) {
  GameObject* panel = UiObject("Panel");
  panel->SetActive(false);
  std::vector<GameObject*> parts;
  for (const char* name : {"Card", "Title", "Badge"}) {
    parts.push_back(UiObject(name, &panel->transform));
    parts.back()->transform.localScale = Vec3::Zero();
  }
  panel->AddComponent<PopUpTransition>()->gameObjects = parts;
  panel->SetActive(true);
  RunTo(0.15f);
  for (GameObject* o : parts) ExpectScale(o, 0.15f / 0.29f, "part way");
  RunTo(0.3f);
  for (GameObject* o : parts) ExpectScale(o, 1, "grown");

  // The parts have to go on shrinking under a parent that is off: 0.15 s later they stand at 1 -
  // 0.517, about 0.48.
  panel->SetActive(false);
  RunTo(0.3f + 0.15f);
  for (GameObject* o : parts) ExpectScale(o, 1 - 0.15f / 0.29f, "part way out, while switched off");
  RunTo(0.3f + 0.3f);
  for (GameObject* o : parts) ExpectScale(o, 0, "shrunk");
}

}  // namespace
}  // namespace sb
