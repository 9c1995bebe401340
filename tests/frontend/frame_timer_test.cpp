// A displayed frame steps the game with no less than the shortest frame and no more than the
// longest: the first frame after a load comes at once, a stall comes late; neither is recorded as
// a frame time the board's rules refuse.
#include "frontend/frame_timer.h"

#include <gtest/gtest.h>

#include <string>

#include "replay/run_rules.h"

namespace sb::test {
namespace {

struct TimerCase {
  const char* name;
  double sinceLast;     // seconds since the frame before
  double wait;          // what WaitBefore says
  float frameTime;      // what Take gives once the wait is over
};

void PrintTo(const TimerCase& c, std::ostream* out) { *out << c.name; }

class FrameTimerTest : public testing::TestWithParam<TimerCase> {};

TEST_P(FrameTimerTest, StepsOnlyFramesTheRulesAccept) {
  const TimerCase& c = GetParam();
  FrameTimer timer(100.0);
  double now = 100.0 + c.sinceLast;
  EXPECT_NEAR(timer.WaitBefore(now), c.wait, 1e-9);
  double stepped = now + timer.WaitBefore(now);
  float dt = timer.Take(stepped);
  EXPECT_NEAR(dt, c.frameTime, 1e-6);
  EXPECT_GE(dt, RunRules::kMinFrameSeconds);
  EXPECT_LE(dt, RunRules::kMaxFrameSeconds);
  EXPECT_NEAR(timer.WaitBefore(stepped), kMinFrameSeconds, 1e-9) << "the next frame starts where this one ended";
}

INSTANTIATE_TEST_SUITE_P(
    Frames, FrameTimerTest,
    testing::Values(TimerCase{"AtOnceAfterTheLoad", 3.5e-5, 1e-3 - 3.5e-5, 1e-3f},
                    TimerCase{"AtSixtyHertz", 1 / 60.0, 0, 1 / 60.f},
                    TimerCase{"JustTheShortest", 1e-3, 0, 1e-3f},
                    TimerCase{"AStall", 0.25, 0, kMaxFrameSeconds}),
    [](const testing::TestParamInfo<TimerCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace sb::test
