// The engine clock's hold (game time stands while a full-screen advert shows) and its reading of
// the wall clock's milliseconds.
#include <gtest/gtest.h>

#include "engine/time.h"

namespace sb::test {
namespace {

class TimeTest : public testing::Test {
 protected:
  TimeTest() { Time::Reset(); }
  ~TimeTest() override {
    Time::SetGameHeld(false);
    Time::Reset();
  }
};

TEST_F(TimeTest, AHeldGameGetsNoTimeWhileTheRealFrameTimeGoesOn) {
  Time::BeginFrame(0.5f);
  Time::SetGameHeld(true);
  Time::BeginFrame(0.25f);
  EXPECT_FLOAT_EQ(Time::Clock(), 0.5f);
  Time::BeginFrame(0.25f);
  EXPECT_FLOAT_EQ(Time::Clock(), 0.5f);
  EXPECT_EQ(Time::DeltaTime(), 0.0f);
  EXPECT_FLOAT_EQ(Time::UnscaledDeltaTime(), 0.25f);
  Time::SetGameHeld(false);
  Time::BeginFrame(0.25f);
  Time::BeginFrame(0.25f);
  EXPECT_FLOAT_EQ(Time::Clock(), 0.75f);
}

TEST_F(TimeTest, MillisecondsCarryIntoTheWallClockSecond) {
  Time::SetWallClockStart(1000, 900);
  EXPECT_EQ(Time::LocalMilliseconds(), 900);
  Time::BeginFrame(0.25f);
  Time::BeginFrame(0.25f);
  EXPECT_EQ(Time::LocalMilliseconds(), 150);
  EXPECT_EQ(Time::WallClockSeconds(), 1001);
}

}  // namespace
}  // namespace sb::test
