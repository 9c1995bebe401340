// The calendar's round-trip date text and its countdown text.
#include <gtest/gtest.h>

#include "services/daily_rewards.h"
#include "services/local_date_time.h"

namespace sb {
namespace {

// Checks that date text survives parsing and writing unchanged, that malformed text is refused,
// and that countdowns are formatted as hours, minutes and seconds. The first two work on
// LocalDateTime alone, while the countdown cases call the calendar's static formatter and need no
// scene.
TEST(LocalDateTimeTest, RoundTripTextHasEveryDigitAndTheOffset) {
  LocalDateTime t = *LocalDateTime::ParseRoundTrip("2021-03-04T09:15:00.0000000+01:00");
  EXPECT_EQ(t.ToRoundTripString(), "2021-03-04T09:15:00.0000000+01:00");
  LocalDateTime later = t + TimeSpan::FromMilliseconds(1234) + TimeSpan::FromDays(366);
  EXPECT_EQ(later.ToRoundTripString(), "2022-03-05T09:15:01.2340000+01:00");
  EXPECT_EQ(LocalDateTime::ParseRoundTrip(later.ToRoundTripString()), later);
  // Both times are 08:15 in UTC, so their difference is zero although the written hours differ.
  LocalDateTime west = *LocalDateTime::ParseRoundTrip("2021-03-04T03:15:00.0000000-05:00");
  EXPECT_EQ((west - t).ticks, 0) << "the same moment in two offsets";
  EXPECT_EQ(LocalDateTime::MinValue().ToRoundTripString(), "0001-01-01T00:00:00.0000000+00:00");
}

TEST(LocalDateTimeTest, RejectsTextThatIsNotTheRoundTripForm) {
  // Several entries break just one rule: no seven-digit fraction, month 13, 29 February in a
  // common year, hour 24, a one-digit offset hour, or a trailing character.
  for (const char* bad : {"", "yesterday", "2021-03-04", "2021-03-04T09:15:00+01:00", "2021-13-04T09:15:00.0000000+01:00",
                          "2021-02-29T09:15:00.0000000+01:00", "2021-03-04T24:00:00.0000000+01:00",
                          "2021-03-04T09:15:00.0000000+1:00", "2021-03-04T09:15:00.0000000+01:00x", "2021-03-04 09:15:00.0000000Z"})
    EXPECT_FALSE(LocalDateTime::ParseRoundTrip(bad)) << bad;
  // A leap day, the largest fraction and the Z suffix are all accepted.
  EXPECT_TRUE(LocalDateTime::ParseRoundTrip("2020-02-29T23:59:59.9999999Z"));
}

struct FormatCase {
  const char* name;
  TimeSpan span;
  const char* text;
};

class FormattedTimeTest : public testing::TestWithParam<FormatCase> {};

TEST_P(FormattedTimeTest, ShowsHoursMinutesSecondsComponents) {
  EXPECT_EQ(DailyRewards::GetFormattedTime(GetParam().span), GetParam().text);
}

// Whole days are dropped, so 25 hours show as 01. Fractions are cut and not rounded: 17 ms short
// of a day reads 23:59:59.
INSTANTIATE_TEST_SUITE_P(
    Spans, FormattedTimeTest,
    testing::Values(FormatCase{"OneHourTwoMinutesThreeSeconds", TimeSpan::FromSeconds(3723), "01:02:03"},
                    FormatCase{"TwentyFiveHoursKeepsTheHoursComponent", TimeSpan::FromSeconds(25 * 3600 + 3 * 60 + 4), "01:03:04"},
                    FormatCase{"SevenFiveNine", TimeSpan::FromSeconds(7 * 3600 + 5 * 60 + 9), "07:05:09"},
                    FormatCase{"JustUnderADay", TimeSpan::FromHours(24) - TimeSpan::FromMilliseconds(17), "23:59:59"}),
    [](const testing::TestParamInfo<FormatCase>& i) { return i.param.name; });

}  // namespace
}  // namespace sb
