// Movers of their own: the diamond's spin, and the rotate, float and pulse switches.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "gameplay/animation_script.h"
#include "gameplay/diamon_movement.h"
#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/scene.h"
#include "engine/transform.h"
#include "tests/engine/scene_fixture.h"

namespace sb::test {
namespace {

// Puts one moving component on a bare object and steps the scene by hand, so each result depends
// on dt and the frame count alone. Mover builds the object, the test sets its switches, and Frame
// or Frames advances it. Since the tests pick their own dt, phase changes fall on known frames and
// positions can be compared exactly.
class DecorativeMotionTest : public SceneFixture {
 protected:
  template <typename T>
  T* Mover() {
    scene.BeginBuild();
    T* mover = scene.CreateObject("Mover")->AddComponent<T>();
    scene.EndBuild();
    return mover;
  }
  Vec3 At(Component* c) { return c->transform().localPosition; }
};

TEST_F(DecorativeMotionTest, DiamondSpinsThirtyDegreesASecondAtAnyFrameRate) {
  for (float rate : {30.0f, 60.0f, 144.0f}) {
    SCOPED_TRACE(rate);
    dt = 1 / rate;
    auto* spin = Mover<DiamonMovement>();
    Frame();  // first frames wake and start; the turn is counted from here
    Quat start = spin->transform().localRotation;
    // As many frames as the rate make one second, so the same 30 degrees is due at each rate.
    Frames(static_cast<int>(rate));
    // Multiplying by the inverse of the start leaves the turn made since then. A 30 degree turn
    // about z carries Right to (cos 30, sin 30, 0), which atan2 reads back as 30.
    Quat turned = spin->transform().localRotation.get() * start.Inverse();
    Vec3 right = turned * Vec3::Right();
    EXPECT_NEAR(std::atan2(right.y, right.x) * kRadToDeg, 30.0f, 0.1f);
    EXPECT_NEAR(Vec3::Dot(turned * Vec3::Forward(), Vec3::Forward()), 1.0f, 1e-5f) << "about its own z axis";
    scene.Close();
  }
}

TEST_F(DecorativeMotionTest, NothingMovesWhileTheMasterSwitchIsOff) {
  auto* a = Mover<AnimationScript>();
  // All three motions are on with non-zero rates, so isAnimated, left at its default, is what
  // holds the object still.
  a->isRotating = a->isFloating = a->isScaling = true;
  a->rotationAngle = {0, 90, 0};
  a->rotationSpeed = a->floatSpeed = a->floatRate = a->scaleSpeed = a->scaleRate = 1;
  a->endScale = {2, 2, 2};
  Frames(20);
  EXPECT_EQ(At(a), Vec3::Zero());
  EXPECT_EQ(a->transform().localScale, Vec3::One());
}

TEST_F(DecorativeMotionTest, FloatSwingsEvenlyAboutItsStart) {
  dt = 0.25f;
  auto* a = Mover<AnimationScript>();
  a->isAnimated = a->isFloating = true;
  a->floatSpeed = 1;
  a->floatRate = 1;
  std::vector<float> z;
  for (int i = 0; i < 20; ++i) {
    Frame();
    z.push_back(At(a).z);
  }
  // Out for one second (4 frames), back for two, out for two: between 0 and the first swing.
  EXPECT_EQ(z[3], 4);
  // The eight frames after index 3 cover the full swing from 4 to -4 and end at index 11; eight
  // more end at 19.
  EXPECT_EQ(z[11], -4);
  EXPECT_EQ(z[19], 4);
  for (float v : z) EXPECT_LE(std::abs(v), 4);
}

TEST_F(DecorativeMotionTest, PulseGrowsFirstAndNeverOvershoots) {
  dt = 0.1f;
  auto* a = Mover<AnimationScript>();
  a->isAnimated = a->isScaling = true;
  a->startScale = {1, 1, 1};
  a->endScale = {2, 2, 2};
  a->scaleSpeed = 3;
  a->scaleRate = 1;
  float previous = 1;
  for (int i = 1; i <= 30; ++i) {
    Frame();
    float s = a->transform().localScale.get().x;
    // Integer division gives 0 for frames 1 to 10, 1 for 11 to 20 and 2 for 21 to 30, so the scale
    // may shrink in the middle ten only.
    bool growing = ((i - 1) / 10) % 2 == 0;  // the phase flips after every ten frames
    SCOPED_TRACE(i);
    if (growing) EXPECT_GE(s, previous); else EXPECT_LE(s, previous);
    EXPECT_GE(s, 1);
    EXPECT_LE(s, 2);
    previous = s;
  }
}

}  // namespace
}  // namespace sb::test
