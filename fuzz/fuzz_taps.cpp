// The simulator's taps script and frame-time script.
#include <map>
#include <vector>

#include "fuzz/fuzz_target.h"
#include "sim/sim_options.h"

SB_FUZZ_TEXT(Scripts) {
  std::map<int64_t, sb::ScriptedTap> taps;
  std::vector<double> times;
  std::string error;
  if (!sb::ParseTaps(text, "taps", taps, error)) sb::fuzz::Expect(!error.empty(), "a refused taps line names no error");
  // Runs after a refused script too, so whatever was read before the bad line must also hold.
  for (const auto& [frame, tap] : taps) sb::fuzz::Expect(frame >= 1, "a tap before the first frame");
  // An error left over from the taps would otherwise satisfy the check on the frame times.
  error.clear();
  if (!sb::ParseFrameTimes(text, "times", times, error)) sb::fuzz::Expect(!error.empty(), "a refused time names no error");
  for (double dt : times) sb::fuzz::Expect(dt >= 1e-4 && dt <= 1, "a frame time out of range");
}
