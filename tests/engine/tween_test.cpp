// Tweens: end values, completion, chains started from completion, eases, inactive and destroyed targets.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "engine/game_object.h"
#include "engine/tween_manager.h"
#include "engine/ui_text.h"
#include "engine/tween.h"
#include "tests/engine/scene_fixture.h"
#include "engine/math.h"
#include "engine/scene.h"
#include "engine/transform.h"

namespace sb {
namespace {

class TweenTest : public test::SceneFixture {};

// At 0.1 s a frame, 0.6 s takes six frames: the checks after three find the tween halfway, and
// those after eight find it over.
TEST_F(TweenTest, ScaleEndsExactlyOnTheTargetAndCompletesOnce) {
  for (Ease ease : {Ease::Linear, Ease::InOutBounce}) {
    SCOPED_TRACE(static_cast<int>(ease));
    GameObject* o = scene.CreateObject("Pop");
    o->transform.localScale = {0.1f, 0.2f, 0.37f};
    int completed = 0;
    Tween::Scale(*o, Vec3::One(), 0.6f).SetEase(ease).OnComplete([&] { ++completed; });
    Frames(3);
    // Both eases give 0.5 at half time, so z stands near 0.37 + 0.63 * 0.5 = 0.685 here.
    EXPECT_GT(o->transform.localScale.get().z, 0.37f);
    EXPECT_EQ(completed, 0);
    Frames(5);
    const Vec3 s = o->transform.localScale;
    // Exact comparison on purpose: start plus difference can round to just beside 1, so the last
    // step has to land on the target itself.
    EXPECT_EQ(s.x, 1.0f);
    EXPECT_EQ(s.y, 1.0f);
    EXPECT_EQ(s.z, 1.0f);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(scene.tweens().ActiveCount(), 0u);
  }
}

TEST_F(TweenTest, CompletionStartsTheNextTweenOfABlinkingChain) {
  Text* label = scene.CreateObject("Label")->AddComponent<Text>();
  // Each function starts the other, so both are declared before either is filled in. They are
  // captured by reference and must live for as long as frames run.
  std::function<void()> fadeOut, fadeIn;
  fadeOut = [&] { Tween::Alpha(*label, 0.1f, 3).OnComplete([&] { fadeIn(); }); };
  fadeIn = [&] { Tween::Alpha(*label, 1, 1).OnComplete([&] { fadeOut(); }); };
  fadeOut();
  // Fading out takes 30 frames and fading in 10, so the pattern repeats every 40. Frame 15 is
  // halfway from 1 to 0.1, which is 0.55; frame 31 is a tenth of the way back, 0.1 + 0.9 * 0.1 =
  // 0.19. The tween started at frame 30 therefore first moves in frame 31.
  struct {
    int frame;  // 0.1 s each
    float alpha;
  } const kExpected[] = {{15, 0.55f}, {30, 0.1f},  {31, 0.19f}, {35, 0.55f},  {40, 1.0f},
                         {55, 0.55f}, {70, 0.1f},  {75, 0.55f}, {110, 0.1f}, {115, 0.55f}};
  int at = 0;
  for (const auto& e : kExpected) {
    // The table counts frames from the start, so only the difference to the last entry is run.
    Frames(e.frame - at);
    at = e.frame;
    EXPECT_NEAR(label->color.a, e.alpha, 1e-4f) << "after " << e.frame << " frames";
  }
  // One tween remains after several links of the chain, so finished ones do not pile up.
  EXPECT_EQ(scene.tweens().ActiveCount(), 1u);
}

// Times outside 0..1 give the end values. The bounce at 0.25 is half of an ease-in bounce at 0.5:
// (1 - 0.765625) / 2 = 0.1171875.
TEST(TweenEaseTest, CurvesStartAtZeroEndAtOneAndClamp) {
  struct {
    Ease ease;
    float t, expected;
  } const kCases[] = {
      {Ease::Linear, 0, 0},          {Ease::Linear, 0.5f, 0.5f},        {Ease::Linear, 1, 1},
      {Ease::InOutBounce, 0, 0},     {Ease::InOutBounce, 0.5f, 0.5f},   {Ease::InOutBounce, 1, 1},
      {Ease::InOutBounce, -0.5f, 0}, {Ease::InOutBounce, 1.5f, 1},      {Ease::InOutBounce, 0.25f, 0.1171875f},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << "ease " << static_cast<int>(c.ease) << " at " << c.t);
    EXPECT_FLOAT_EQ(TweenManager::Evaluate(c.ease, c.t), c.expected);
  }
}

// Tweens of one value are applied in the order of their places, the last written showing, and a
// new tween takes the first place a finished one left: so a place freed before a running tween
// puts the new one under it, and one freed after puts it on top.
struct PlaceCase {
  const char* name;
  bool shortFirst;  // the short tween holds the first place, the long one the second
  float shown;      // the label's alpha five frames after the new tween starts
};

void PrintTo(const PlaceCase& c, std::ostream* out) { *out << c.name; }

class TweenPlaceTest : public TweenTest, public testing::WithParamInterface<PlaceCase> {};

TEST_P(TweenPlaceTest, ANewTweenTakesTheFirstPlaceAFinishedOneLeft) {
  const PlaceCase& c = GetParam();
  Text* label = scene.CreateObject("Label")->AddComponent<Text>();
  label->color.a = 0.5f;
  auto shortOne = [&] { Tween::Alpha(*label, 0, 0.1f); };
  auto longOne = [&] { Tween::Alpha(*label, 1, 10); };  // 0.5 to 1 over 100 frames
  if (c.shortFirst) {
    shortOne();
    longOne();
  } else {
    longOne();
    shortOne();
  }
  Frame();  // the short one ends
  Tween::Alpha(*label, 0.25f, 10);  // from what shows now
  Frames(5);
  EXPECT_NEAR(label->color.a, c.shown, 1e-5f);
  EXPECT_EQ(scene.tweens().ActiveCount(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Places, TweenPlaceTest,
                         testing::Values(PlaceCase{"FreedBeforeTheLongOneGoesUnderIt", true, 0.53f},
                                         PlaceCase{"FreedAfterTheLongOneGoesOnTop", false, 0.0125f}),
                         [](const testing::TestParamInfo<PlaceCase>& p) { return std::string(p.param.name); });

// The one-second tween is at 2.5 of 5 after five frames and finished by the twelfth, though its
// object is inactive throughout.
TEST_F(TweenTest, KeepsRunningWhileItsObjectIsSwitchedOff) {
  GameObject* o = scene.CreateObject("Slider");
  o->SetActive(false);
  int completed = 0;
  Tween::MoveLocalX(*o, 5, 1).OnComplete([&] { ++completed; });
  Frames(5);
  EXPECT_NEAR(o->transform.localPosition.get().x, 2.5f, 1e-4f);
  Frames(7);
  EXPECT_EQ(o->transform.localPosition.get().x, 5.0f);
  EXPECT_EQ(completed, 1);
}

// One tween targets an object and the other a component, which goes with its object. Both are
// destroyed after 0.2 s of 1 s, and the twelve further frames pass the time at which they would
// have completed.
TEST_F(TweenTest, TweenOfADestroyedTargetIsDroppedWithoutCompleting) {
  GameObject* o = scene.CreateObject("Doomed");
  Text* label = scene.CreateObject("Label")->AddComponent<Text>();
  int completed = 0;
  Tween::Scale(*o, {3, 3, 3}, 1).OnComplete([&] { ++completed; });
  Tween::Alpha(*label, 0, 1).OnComplete([&] { ++completed; });
  Frames(2);
  scene.Destroy(o);
  scene.Destroy(&label->gameObject());
  Frames(12);
  EXPECT_EQ(completed, 0);
  EXPECT_EQ(scene.tweens().ActiveCount(), 0u);
}

}  // namespace
}  // namespace sb
