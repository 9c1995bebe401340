/*
 * Holds a length of time as one signed tick count, from which the components and totals are
 * computed on demand. Arithmetic and comparison work on that count alone, and no operation checks
 * for overflow, which sets in beyond roughly 29,000 years either way.
 */
#pragma once
// A signed length of time in ticks of 100 ns, with the components the calendar shows.
#include <compare>
#include <cstdint>

namespace sb {

struct TimeSpan {
  static constexpr int64_t kTicksPerMillisecond = 10'000;
  static constexpr int64_t kTicksPerSecond = 10'000'000;
  static constexpr int64_t kTicksPerMinute = 60 * kTicksPerSecond;
  static constexpr int64_t kTicksPerHour = 60 * kTicksPerMinute;
  static constexpr int64_t kTicksPerDay = 24 * kTicksPerHour;

  // The factories and operators fill this by position in braces, so it has to stay the first
  // field.
  int64_t ticks = 0;

  static constexpr TimeSpan Zero() { return {}; }
  static constexpr TimeSpan FromMilliseconds(int64_t ms) { return {ms * kTicksPerMillisecond}; }
  static constexpr TimeSpan FromSeconds(int64_t s) { return {s * kTicksPerSecond}; }
  static constexpr TimeSpan FromMinutes(int64_t m) { return {m * kTicksPerMinute}; }
  static constexpr TimeSpan FromHours(int64_t h) { return {h * kTicksPerHour}; }
  static constexpr TimeSpan FromDays(int64_t d) { return {d * kTicksPerDay}; }

  // Components, truncated toward zero (negative for a negative span): hours are 0..23.
  constexpr int Hours() const { return static_cast<int>((ticks / kTicksPerHour) % 24); }
  // Minutes past the hour, not the whole length: for -90 minutes Hours() is -1, Minutes() is -30
  // and TotalHours() is -1.5.
  constexpr int Minutes() const { return static_cast<int>((ticks / kTicksPerMinute) % 60); }
  constexpr int Seconds() const { return static_cast<int>((ticks / kTicksPerSecond) % 60); }
  constexpr double TotalHours() const { return static_cast<double>(ticks) / kTicksPerHour; }
  constexpr double TotalSeconds() const { return static_cast<double>(ticks) / kTicksPerSecond; }

  constexpr TimeSpan operator+(TimeSpan o) const { return {ticks + o.ticks}; }
  constexpr TimeSpan operator-(TimeSpan o) const { return {ticks - o.ticks}; }
  constexpr TimeSpan& operator+=(TimeSpan o) {
    ticks += o.ticks;
    return *this;
  }
  // Defaulting this also provides ==, so spans compare by their ticks.
  constexpr auto operator<=>(const TimeSpan&) const = default;
};

}  // namespace sb
