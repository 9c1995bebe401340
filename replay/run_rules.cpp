/*
 * Checks a replay's data without playing it and returns the first reason to refuse it. Frame times
 * are checked before taps, so the tap gaps are summed from times already known to be in range.
 */
#include "replay/run_rules.h"
#include "engine/time.h"

#include <cmath>

namespace sb {

namespace {

std::string Seconds(double s) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g s", s);
  return text;
}

std::optional<std::string> ClockRefusal(const Time::State& clock) {
  if (clock.timeScale != 1.0f) return "the clock at load runs at " + Seconds(clock.timeScale) + " a second, not 1";
  // Only a shown advert holds game time, and none shows while a scene loads.
  if (clock.gameHeld) return "the clock at load is held, with no advert shown";
  return std::nullopt;
}

std::optional<std::string> FrameRefusal(const Replay& replay) {
  for (size_t i = 0; i < replay.frameTimes.size(); ++i) {
    float dt = replay.frameTimes[i];
    // Written as negated comparisons so that NaN, which fails both, is refused too.
    if (!(dt >= RunRules::kMinFrameSeconds) || !(dt <= RunRules::kMaxFrameSeconds))
      return "frame " + std::to_string(i) + " lasts " + Seconds(dt) + ", outside the " +
             Seconds(RunRules::kMinFrameSeconds) + " to " + Seconds(RunRules::kMaxFrameSeconds) + " a window gives";
  }
  return std::nullopt;
}

std::optional<std::string> TapRefusal(const Replay& replay) {
  std::optional<uint32_t> lastTap;
  for (const ReplayInput& in : replay.inputs) {
    // Applies to every input, tap or not: with 100 frames the last valid index is 99.
    if (in.frame >= replay.frameTimes.size()) return "an input after the last frame";
    if (!in.input.pointerPressed && !in.input.keyTap) continue;
    if (lastTap) {
      // Measured from the tap just before. A tap listed after one from a later frame gets a gap of
      // 0 and is refused.
      double gap = RunRules::LongestTapGap(replay, *lastTap, in.frame);
      if (gap < RunRules::kMinTapGapSeconds)
        return "taps at most " + Seconds(gap) + " apart at frame " + std::to_string(in.frame) +
               ", faster than a person taps";
    }
    lastTap = in.frame;
  }
  return std::nullopt;
}

}  // namespace

double RunRules::LongestTapGap(const Replay& replay, uint32_t firstTapFrame, uint32_t secondTapFrame) {
  double gap = 0;
  // Both end frames count. At 0.01 s a frame, taps in frames 10 and 12 are at most 0.03 s apart,
  // under the 1/30 s limit, while frames 10 and 13 give 0.04 s and pass.
  for (uint32_t frame = firstTapFrame; frame <= secondTapFrame && frame < replay.frameTimes.size(); ++frame)
    gap += replay.frameTimes[frame];
  return gap;
}

std::optional<std::string> RunRules::Refusal(const Replay& replay) {
  if (replay.frameTimes.empty()) return "the run has no frames";
  if (auto why = ClockRefusal(replay.clock)) return why;
  if (auto why = FrameRefusal(replay)) return why;
  return TapRefusal(replay);
}

}  // namespace sb
