/*
 * Splits the time since construction into named phases: a mark closes the phase running since the
 * one before, and the total runs up to the last mark.
 */
#include "frontend/startup_clock.h"

#include <cmath>

namespace sb {

namespace {
double Ms(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }
}  // namespace

void StartupClock::Mark(const char* name) {
  Clock::time_point now = Clock::now();
  // When the array is full the phase goes unlisted, but last_ still moves, so TotalMs includes its
  // time.
  if (count_ < phases_.size()) phases_[count_++] = {name, Ms(now - last_)};
  last_ = now;
}

double StartupClock::TotalMs() const { return Ms(last_ - start_); }

std::string StartupClock::Summary() const {
  std::string text;
  for (size_t i = 0; i < count_; ++i) {
    if (i) text += ", ";
    text += std::string(phases_[i].name) + " " + std::to_string(std::lround(phases_[i].ms)) + " ms";
  }
  return text + ": first frame after " + std::to_string(std::lround(TotalMs())) + " ms";
}

}  // namespace sb
