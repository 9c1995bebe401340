// A run cannot have begun later than its arrival less its length, give or take a device clock a
// few minutes ahead; a run recorded in the future is refused before it is played.
#include "server/arrival_check.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace sb::server {
namespace {

constexpr int64_t kArrivalSeconds = 1'800'000'000;
constexpr int kFrames = 6000;  // 100 s at 60 frames a second

struct ClockCase {
  const char* name;
  int64_t startSeconds;  // the wall clock at the session's start, from the arrival
  double sessionSeconds;  // game time the session had run before this run's load (a retry)
  int64_t leadMillis;     // the wall clock's steps before the load
  const char* refusal;    // part of the reason; empty: the run may be played
};

class ArrivalCheckTest : public testing::TestWithParam<ClockCase> {};

TEST_P(ArrivalCheckTest, RefusesARunThatBeganAfterItCouldHave) {
  const ClockCase& c = GetParam();
  Replay r;
  r.frameTimes.assign(kFrames, 1.0f / 60);
  r.clock.wallStart = kArrivalSeconds + c.startSeconds;
  r.clock.wallStartMillis = 0;
  r.clock.preciseClock = c.sessionSeconds;
  r.clock.wallLeadMillis = c.leadMillis;
  std::optional<std::string> why = ArrivalRefusal(r, kArrivalSeconds * 1000);
  if (!*c.refusal) {
    EXPECT_FALSE(why) << *why;
    return;
  }
  ASSERT_TRUE(why);
  EXPECT_NE(why->find(c.refusal), std::string::npos) << *why;
}

const ClockCase kClocks[] = {
    {"BeganItsLengthBeforeArriving", -100, 0, 0, ""},
    {"BeganADayAgo", -86400, 0, 0, ""},
    {"ClockJustUnderFiveMinutesAhead", -100 + 299, 0, 0, ""},
    {"ClockSixMinutesAhead", -100 + 360, 0, 0, "starts 60 s after"},
    {"ClockAheadByLessThanTheRunsLength", 50, 0, 0, ""},
    {"ARetryLateInALongSession", -1000, 950, 0, ""},
    {"ARetryLoadedAfterItArrived", -1000, 1400, 0, "starts 200 s after"},
    {"WallClockStepsAheadBeforeTheLoad", -100, 0, 600'000, "starts 300 s after"},
    {"RecordedInTheYear2099", 4'102'441'200 - kArrivalSeconds, 0, 0, "after it can have begun"},
    {"SessionClockNotANumber", -100, std::nan(""), 0, "not a time"},
};
INSTANTIATE_TEST_SUITE_P(Clocks, ArrivalCheckTest, testing::ValuesIn(kClocks),
                         [](const testing::TestParamInfo<ClockCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace sb::server
