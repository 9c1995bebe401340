// The board's rules against frames and taps a window really gives: a person's taps are never
// refused, however the frames around them ran; what no window or finger makes is.
#include "replay/run_rules.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace sb::test {
namespace {

struct RulesCase {
  const char* name;
  std::vector<float> frameTimes;
  std::vector<uint32_t> tapFrames;  // a press on each (a key tap on odd entries)
  const char* refusal;              // a piece of the reason, or nullptr: the run passes
};

void PrintTo(const RulesCase& c, std::ostream* out) { *out << c.name; }

// frames of dt, with some replaced: {frame, time}
std::vector<float> Frames(size_t n, float dt, std::vector<std::pair<size_t, float>> changed = {}) {
  std::vector<float> times(n, dt);
  for (auto [frame, time] : changed) times[frame] = time;
  return times;
}

Replay RunOf(const RulesCase& c) {
  Replay r;
  r.frameTimes = c.frameTimes;
  for (size_t i = 0; i < c.tapFrames.size(); ++i) {
    ReplayInput in;
    in.frame = c.tapFrames[i];
    if (i % 2)
      in.input.keyTap = true;
    else
      in.input = InputFrame::PressAt({270, 745});
    r.inputs.push_back(in);
  }
  return r;
}

class RunRulesTest : public testing::TestWithParam<RulesCase> {};

TEST_P(RunRulesTest, RefusesOnlyWhatNoPersonMakes) {
  std::optional<std::string> why = RunRules::Refusal(RunOf(GetParam()));
  if (!GetParam().refusal) {
    EXPECT_FALSE(why) << *why;
    return;
  }
  ASSERT_TRUE(why);
  EXPECT_NE(why->find(GetParam().refusal), std::string::npos) << *why;
}

constexpr float k60 = 1 / 60.f, k120 = 1 / 120.f;

INSTANTIATE_TEST_SUITE_P(
    Runs, RunRulesTest,
    testing::Values(
        RulesCase{"TapsAFifthOfASecondApart", Frames(100, k60), {10, 22, 34}, nullptr},
        RulesCase{"TapsThreeFramesApartAt60Hz", Frames(100, k60), {10, 13}, nullptr},
        // A quick second tap arrives with a frame that stalled (cut to the longest frame): it may
        // have come as late as that frame's end, so the first tap's short frame alone is no gap.
        RulesCase{"SecondTapInAStalledFrame", Frames(100, k60, {{11, kMaxFrameSeconds}}), {10, 11}, nullptr},
        RulesCase{"SecondTapAfterAShortFrame", Frames(100, k60, {{10, 0.004f}, {11, kMaxFrameSeconds}}), {10, 11}, nullptr},
        RulesCase{"TapsInNeighbouringFramesAt120Hz", Frames(100, k120), {10, 11}, "faster than a person"},
        RulesCase{"TapsTwoFramesApartAt500Hz", Frames(100, 0.002f), {10, 12}, "faster than a person"},
        RulesCase{"ShortestFrameAWindowSteps", Frames(100, kMinFrameSeconds), {}, nullptr},
        RulesCase{"FrameShorterThanAWindowSteps", Frames(100, k60, {{0, 3.5e-5f}}), {}, "frame 0 lasts"},
        RulesCase{"FrameLongerThanTheClamp", Frames(100, k60, {{40, 0.1f}}), {}, "frame 40 lasts"}),
    [](const testing::TestParamInfo<RulesCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace sb::test
