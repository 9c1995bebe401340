/*
 * Checks that a text is taken only when all of it is one finite number in range, and that a
 * refused text leaves the output alone. A table drives ParseDouble; ParseFloat has its own test
 * for its smaller range.
 */
#include "engine/number_text.h"

#include <gtest/gtest.h>

#include <string>

namespace sb {
namespace {

struct NumberCase {
  const char* name;
  // A std::string and not a char pointer, so that a row can carry a NUL inside its length.
  std::string text;
  bool ok;
  double value;  // when ok
};

class ParseDoubleCase : public testing::TestWithParam<NumberCase> {};

TEST_P(ParseDoubleCase, TakesOnlyAWholeFiniteNumber) {
  // No row expects -7, so even a stray 0 written by a refused parse is noticed.
  double out = -7;
  EXPECT_EQ(text::ParseDouble(GetParam().text, out), GetParam().ok);
  EXPECT_EQ(out, GetParam().ok ? GetParam().value : -7) << "a refused text must leave the value alone";
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ParseDoubleCase,
    testing::Values(NumberCase{"Fraction", "0.016", true, 0.016}, NumberCase{"Whole", "600", true, 600},
                    NumberCase{"Negative", "-2.5", true, -2.5}, NumberCase{"Exponent", "1e-3", true, 0.001},
                    NumberCase{"Empty", "", false, 0}, NumberCase{"LeadingSpace", " 1", false, 0},
                    NumberCase{"TrailingSpace", "1 ", false, 0}, NumberCase{"TrailingJunk", "1.5s", false, 0},
                    NumberCase{"Word", "fast", false, 0}, NumberCase{"Infinite", "inf", false, 0},
                    NumberCase{"NotANumber", "nan", false, 0}, NumberCase{"Overflow", "1e999", false, 0},
                    // A text view that is not NUL-terminated stops where the view stops.
                    NumberCase{"EmbeddedNul", std::string("2\0" "5", 3), false, 0}),
    [](const testing::TestParamInfo<NumberCase>& i) { return std::string(i.param.name); });

TEST(ParseFloat, RefusesWhatAFloatCannotHold) {
  float out = 1;
  EXPECT_TRUE(text::ParseFloat("0.25", out));
  EXPECT_EQ(out, 0.25f);
  // 1e39 is a finite double but exceeds the largest float, about 3.4e38.
  EXPECT_FALSE(text::ParseFloat("1e39", out));
  EXPECT_EQ(out, 0.25f);
}

}  // namespace
}  // namespace sb
