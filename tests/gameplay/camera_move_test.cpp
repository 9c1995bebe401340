// The follow camera: its size for the screen, and when and how fast it glides.
#include <gtest/gtest.h>

#include "gameplay/camera_move.h"
#include "gameplay/player_script.h"
#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/screen.h"
#include "engine/transform.h"
#include "tests/support/game_fixture.h"

namespace sb::test {
namespace {

struct ScreenCase {
  float width, height, size;
};

TEST(CameraFittedSizeTest, KeepsTheReferenceWidthOnTallerScreens) {
  // On a screen narrower than 182:323 the size grows by the reference aspect over the screen's:
  // for 1080x2400, 25.8 * (182/323) / (1080/2400) = 25.8 * 0.5635 / 0.45 = 32.305. The reference
  // shape and the two wider screens keep 25.8.
  const ScreenCase cases[] = {
      {1080, 2400, 32.305f}, {1080, 1920, 25.844f}, {182, 323, 25.8f}, {1536, 2048, 25.8f}, {1920, 1080, 25.8f}};
  for (const ScreenCase& c : cases)
    EXPECT_NEAR(CameraMove::FittedSize(25.8f, 182, 323, c.width, c.height), c.size, 1e-3f)
        << c.width << "x" << c.height;
}

using CameraTest = RunFixture;

TEST_F(CameraTest, SceneCameraIsFittedToTheScreenOnWake) {
  Screen::SetSize(1080, 2400);
  StartSession();
  EXPECT_NEAR(Camera()->GetComponent<sb::Camera>()->orthographicSize, 32.305f, 1e-3f);
}

TEST_F(CameraTest, StaysPutInTheMainMenuAndUntilTheFirstTap) {
  RunFrames(2);
  Vec3 at = Camera()->transform().position();
  for (int i = 0; i < 3; ++i) {
    TapOpenScreen();
    RunFrames(10);
  }
  EXPECT_EQ(Camera()->transform().position(), at);
  // Play alone must not start the glide: with no tap after it, the position taken in the menu
  // still holds 30 frames later.
  PressPlay();
  RunFrames(30);
  EXPECT_EQ(Camera()->transform().position(), at);
}

TEST_F(CameraTest, GlidesAtTheBallsSpeedOverRootTwoFromTheFirstTap) {
  PressPlay();
  Vec3 at = Camera()->transform().position();
  const int frames = 90;
  Autoplay(frames);  // the bot's first tap starts the run
  ASSERT_FALSE(Player()->isDead);
  // The distance below assumes one speed for the whole stretch, so the run must not have reached a
  // speed step.
  ASSERT_FLOAT_EQ(Player()->speed, 12);
  Vec3 moved = Camera()->transform().position() - at;
  // Each of the two headings has 1/sqrt(2) of its length along their bisector, so a ball at 12
  // units a second advances about 8.49 along it, or 12.73 in 90 frames of 1/60 s.
  EXPECT_NEAR(Vec3::Magnitude(moved), 12 / std::sqrt(2.0f) * frames * dt, 1e-2f);
  // Level, along the bisector of the ball's two headings.
  Vec3 heading = Vec3::Normalize(moved);
  EXPECT_NEAR(heading.x, -std::sqrt(0.5f), 1e-4f);
  EXPECT_NEAR(heading.y, 0, 1e-4f);
  EXPECT_NEAR(heading.z, std::sqrt(0.5f), 1e-4f);
}

TEST_F(CameraTest, StopsWhenTheRunEnds) {
  PressPlay();
  // One tap sends the ball left and nothing turns it again, so it runs off the path.
  Tap();
  ASSERT_TRUE(RunUntilDead(600));
  Vec3 at = Camera()->transform().position();
  TapOpenScreen();
  RunFrames(60);
  EXPECT_EQ(Camera()->transform().position(), at);
}

}  // namespace
}  // namespace sb::test
