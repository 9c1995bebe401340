#pragma once
// A local date and time with its offset from UTC, to 100 ns, as the calendar stores it in the
// round-trip text form "2021-03-04T09:15:00.0000000+01:00".
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "services/time_span.h"

namespace sb {

struct LocalDateTime {
  int64_t ticks = 0;          // local wall time since 0001-01-01T00:00:00
  int32_t offsetSeconds = 0;  // local offset from UTC at that moment

  static constexpr LocalDateTime MinValue() { return {}; }
  // The local time of a moment given in seconds since the Unix epoch, in the process's time zone.
  static LocalDateTime FromUnixSeconds(std::time_t seconds);

  // Differences are between the moments, so a change of offset does not count as time passing.
  TimeSpan operator-(const LocalDateTime& o) const { return {UtcTicks() - o.UtcTicks()}; }
  LocalDateTime operator+(TimeSpan span) const { return {ticks + span.ticks, offsetSeconds}; }
  LocalDateTime& operator+=(TimeSpan span) {
    ticks += span.ticks;
    return *this;
  }
  bool operator==(const LocalDateTime&) const = default;

  // "yyyy-MM-ddTHH:mm:ss.fffffff+hh:mm".
  std::string ToRoundTripString() const;
  // Reads that form back ("Z" or no suffix mean UTC); nothing unless the whole text fits.
  static std::optional<LocalDateTime> ParseRoundTrip(std::string_view text);

 private:
  int64_t UtcTicks() const { return ticks - static_cast<int64_t>(offsetSeconds) * TimeSpan::kTicksPerSecond; }
};

}  // namespace sb
