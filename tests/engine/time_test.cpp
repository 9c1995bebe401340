// The wall clock's parts follow the game clock from the configured start, so a run's reads of
// them repeat when its frame times do.
#include <gtest/gtest.h>

#include <vector>

#include "engine/time.h"

namespace sb::test {
namespace {

TEST(TimeTest, TheWallClockAdvancesWithTheFrameTimes) {
  Time::Reset();
  Time::SetWallClockStart(1700000058);
  std::vector<int> millis, seconds;
  for (float dt : {0.25f, 0.25f, 0.5f, 0.75f, 0.5f, 0.125f}) {
    Time::BeginFrame(dt);
    millis.push_back(Time::WallClockMillisecond());
    seconds.push_back(static_cast<int>(Time::WallClockSeconds() - 1700000058));
  }
  // Each frame reads the clock as the previous frames left it.
  EXPECT_EQ(millis, (std::vector<int>{0, 250, 500, 0, 750, 250}));
  EXPECT_EQ(seconds, (std::vector<int>{0, 0, 0, 1, 1, 2}));
  Time::Reset();
}

}  // namespace
}  // namespace sb::test
