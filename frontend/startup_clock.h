#pragma once
// Where the time to the first drawn frame goes: phases marked as they end, in milliseconds of the
// steady clock, printed as one log line. Front end only; game code never reads a clock.
#include <array>
#include <chrono>
#include <string>

namespace sb {

class StartupClock {
 public:
  StartupClock() : start_(Clock::now()), last_(start_) {}
  // Ends the phase running since the previous mark (or the start). name must outlive the clock.
  void Mark(const char* name);
  double TotalMs() const;
  // "window 12 ms, renderer 30 ms, ... : first frame after 80 ms"
  std::string Summary() const;

 private:
  using Clock = std::chrono::steady_clock;
  struct Phase {
    const char* name;
    double ms;
  };
  Clock::time_point start_, last_;
  std::array<Phase, 12> phases_{};
  size_t count_ = 0;
};

}  // namespace sb
