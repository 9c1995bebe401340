#include "server/arrival_check.h"

#include <algorithm>
#include <cmath>

namespace sb::server {

namespace {

// The wall clock at the run's load, as the game reads it then (a retry loads mid-session), in
// seconds. In floating point: a hostile file's fields may be of any size.
double StartSeconds(const Time::State& c) {
  return static_cast<double>(c.wallStart) +
         (static_cast<double>(c.wallStartMillis) + c.preciseClock * 1000.0 + static_cast<double>(c.wallLeadMillis)) /
             1000.0;
}

// Game time played: the least wall-clock time the run can have taken (its steps forward, such as
// an advert's hold, only make it longer).
double LengthSeconds(const Replay& replay) {
  double seconds = 0;
  for (float dt : replay.frameTimes) seconds += dt;
  return seconds;
}

}  // namespace

std::optional<std::string> ArrivalRefusal(const Replay& replay, int64_t arrivalMillis) {
  double latestStart = static_cast<double>(arrivalMillis + kClockSkewMillis) / 1000.0 - LengthSeconds(replay);
  double start = StartSeconds(replay.clock);
  if (start <= latestStart) return std::nullopt;
  if (!std::isfinite(start)) return "the run's clock at its start is not a time";
  int64_t late = std::max<int64_t>(1, std::llround(std::min(start - latestStart, 1e15)));
  return "the run's clock starts " + std::to_string(late) +
         " s after it can have begun (its length before it arrived, and 5 minutes for a clock running ahead)";
}

}  // namespace sb::server
