/*
 * Converts between calendar dates, tick counts and the round-trip text. Ticks count local wall
 * time in 100 ns steps, with the UTC offset kept beside them. Both date conversions use years that
 * begin in March, so the leap day falls at the end and month lengths need no leap correction.
 * Parsing checks shape, ranges and suffix before it computes anything.
 */
#include "services/local_date_time.h"

#include <charconv>
#include <cstdio>

namespace sb {

namespace {

// Days from 0001-01-01 of a proleptic Gregorian date (civil-from-days in reverse).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // January and February belong to the previous March-based year. For 1970-01-01, y becomes 1969,
  // era 4, yoe 369, doy 306 and doe 135080, so the result is 584388 + 135080 - 306 = 719162, the
  // value of kUnixEpochDays.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // (153 * month + 2) / 5 gives the days before a month counted from March: 0 for March, 31 for
  // April, 61 for May.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 306;  // 306: 0000-03-01 to 0001-01-01
}

void CivilFromDays(int64_t days, int64_t& y, unsigned& m, unsigned& d) {
  days += 306;
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(days - era * 146097);
  // The corrections take out the leap days before dividing. The last one matters on the final day
  // of an era: doe 146096 gives 145999 / 365 = 399, where without it the year would come out as
  // 400.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y = static_cast<int64_t>(yoe) + era * 400 + (m <= 2);
}

constexpr int64_t kUnixEpochDays = 719162;  // 0001-01-01 to 1970-01-01

unsigned DaysInMonth(int64_t y, unsigned m) {
  static const unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return m == 2 && leap ? 29 : days[m - 1];
}

// A run of exactly `width` digits at `pos`.
bool Digits(std::string_view text, size_t pos, size_t width, int64_t& out) {
  if (pos + width > text.size()) return false;
  // Checked by hand first, because from_chars would accept a leading minus sign for a signed type.
  for (size_t i = pos; i < pos + width; ++i)
    if (text[i] < '0' || text[i] > '9') return false;
  return std::from_chars(text.data() + pos, text.data() + pos + width, out).ec == std::errc{};
}

bool At(std::string_view text, size_t pos, char c) { return pos < text.size() && text[pos] == c; }

}  // namespace

LocalDateTime LocalDateTime::FromUnixSeconds(std::time_t seconds) {
  std::tm local{};
  localtime_r(&seconds, &local);
  // The offset in force at that moment, daylight saving included.
  int64_t offset = local.tm_gmtoff;
  int64_t localSeconds = static_cast<int64_t>(seconds) + offset;
  return {(kUnixEpochDays * 86400 + localSeconds) * TimeSpan::kTicksPerSecond, static_cast<int32_t>(offset)};
}

std::string LocalDateTime::ToRoundTripString() const {
  int64_t days = ticks / TimeSpan::kTicksPerDay, rest = ticks % TimeSpan::kTicksPerDay;
  int64_t y;
  unsigned m, d;
  CivilFromDays(days, y, m, d);
  int hh = static_cast<int>(rest / TimeSpan::kTicksPerHour), mm = static_cast<int>(rest / TimeSpan::kTicksPerMinute % 60);
  int ss = static_cast<int>(rest / TimeSpan::kTicksPerSecond % 60);
  long fraction = static_cast<long>(rest % TimeSpan::kTicksPerSecond);
  // The text has no place for odd seconds, so 3630 is written as +01:00. The sign is taken after
  // the division, so -30 gives +00:00.
  int offsetMinutes = offsetSeconds / 60;
  char sign = offsetMinutes < 0 ? '-' : '+';
  if (offsetMinutes < 0) offsetMinutes = -offsetMinutes;
  char text[96];  // room for any year and offset the types can hold, not only the ones a clock gives
  std::snprintf(text, sizeof text, "%04lld-%02u-%02uT%02d:%02d:%02d.%07ld%c%02d:%02d", static_cast<long long>(y), m, d, hh, mm, ss,
                fraction, sign, offsetMinutes / 60, offsetMinutes % 60);
  return text;
}

std::optional<LocalDateTime> LocalDateTime::ParseRoundTrip(std::string_view t) {
  int64_t y, mo, d, h, mi, s, f;
  if (!Digits(t, 0, 4, y) || !At(t, 4, '-') || !Digits(t, 5, 2, mo) || !At(t, 7, '-') || !Digits(t, 8, 2, d) ||
      !At(t, 10, 'T') || !Digits(t, 11, 2, h) || !At(t, 13, ':') || !Digits(t, 14, 2, mi) || !At(t, 16, ':') ||
      !Digits(t, 17, 2, s) || !At(t, 19, '.') || !Digits(t, 20, 7, f))
    return std::nullopt;
  // The month is tested before DaysInMonth, which uses it as an array index. A leap second, 60, is
  // refused.
  if (y < 1 || mo < 1 || mo > 12 || d < 1 || d > DaysInMonth(y, static_cast<unsigned>(mo)) || h > 23 || mi > 59 || s > 59)
    return std::nullopt;
  int64_t offset = 0;
  // The seven fraction digits matched above end at position 27, so the text is at least that long
  // and substr cannot throw.
  std::string_view suffix = t.substr(27);
  if (suffix == "Z" || suffix.empty()) {
    offset = 0;
  } else {
    int64_t oh, om;
    if (suffix.size() != 6 || (suffix[0] != '+' && suffix[0] != '-') || !Digits(suffix, 1, 2, oh) || !At(suffix, 3, ':') ||
        !Digits(suffix, 4, 2, om) || oh > 14 || om > 59)
      return std::nullopt;
    // "-05:30" becomes -(5 * 3600 + 30 * 60) = -19800.
    offset = (oh * 3600 + om * 60) * (suffix[0] == '-' ? -1 : 1);
  }
  int64_t days = DaysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d)) - DaysFromCivil(1, 1, 1);
  int64_t ticks = days * TimeSpan::kTicksPerDay + h * TimeSpan::kTicksPerHour + mi * TimeSpan::kTicksPerMinute +
                  s * TimeSpan::kTicksPerSecond + f;
  return LocalDateTime{ticks, static_cast<int32_t>(offset)};
}

}  // namespace sb
