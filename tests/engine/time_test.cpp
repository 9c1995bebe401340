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

struct DeviceClockCase {
  const char* name;
  int64_t deviceAhead;  // milliseconds the device is ahead of the wall clock the next frame reads
  int64_t wantStep;
};

class DeviceClockTest : public TimeTest, public testing::WithParamInterface<DeviceClockCase> {};

// The frame that follows reads the device's time; drift within the slack is left alone.
TEST_P(DeviceClockTest, TheNextFrameReadsTheDevicesTime) {
  Time::SetWallClockStart(1000, 500);
  Time::BeginFrame(0.25f);
  const int64_t nextReads = 1000 * 1000 + 500 + 250;  // the coming frame adds this frame's 0.25 s
  EXPECT_EQ(Time::FollowDeviceClock(nextReads + GetParam().deviceAhead), GetParam().wantStep);
  Time::BeginFrame(0.25f);
  int64_t reads = Time::WallClockSeconds() * 1000 + Time::LocalMilliseconds();
  EXPECT_EQ(reads, nextReads + GetParam().wantStep);
}

INSTANTIATE_TEST_SUITE_P(Steps, DeviceClockTest,
                         testing::Values(DeviceClockCase{"InStep", 0, 0}, DeviceClockCase{"JitterWithinTheSlack", 99, 0},
                                         DeviceClockCase{"ThreeHoursAway", 3 * 3600 * 1000, 3 * 3600 * 1000},
                                         DeviceClockCase{"SetBackAMinuteBeforeTheStart", -61'000, -61'000}),
                         [](const testing::TestParamInfo<DeviceClockCase>& c) { return std::string(c.param.name); });

}  // namespace
}  // namespace sb::test
