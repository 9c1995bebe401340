// Our sine, cosine and arctangent against the x87's long double ones rounded to float: 64 bits of
// mantissa make that rounding the correct one, so a wrong constant, a reduction that loses bits
// near a multiple of pi/2 or a series cut too short shows as a mismatch.
#include "engine/portable_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

namespace sb {
namespace {

struct FunctionCase {
  const char* name;
  float (*ours)(float);
  long double (*exact)(long double);
  float range;  // inputs are drawn from -range..range
};

void PrintTo(const FunctionCase& c, std::ostream* out) { *out << c.name; }

class PortableMathTest : public testing::TestWithParam<FunctionCase> {};

TEST_P(PortableMathTest, RoundsAsTheExactValueRounds) {
  const FunctionCase& c = GetParam();
  std::mt19937 random(7);
  std::uniform_real_distribution<float> draw(-c.range, c.range);
  int wrong = 0;
  float firstWrong = 0;
  for (int i = 0; i < 200000; ++i) {
    float x = draw(random);
    if (c.ours(x) != static_cast<float>(c.exact(x)) && wrong++ == 0) firstWrong = x;
  }
  EXPECT_EQ(wrong, 0) << "first at " << std::hexfloat << firstWrong;
}

// The floats nearest multiples of pi/2 lose the most bits in the reduction.
TEST_P(PortableMathTest, RoundsRightNextToMultiplesOfHalfPi) {
  const FunctionCase& c = GetParam();
  for (int k = -2000; k <= 2000; ++k) {
    float near = static_cast<float>(k * 1.57079632679489661923L);
    for (float x : {std::nextafter(near, -INFINITY), near, std::nextafter(near, INFINITY)})
      EXPECT_EQ(c.ours(x), static_cast<float>(c.exact(x))) << std::hexfloat << x;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Functions, PortableMathTest,
    testing::Values(FunctionCase{"SinOfAnAngle", portable_math::Sin, sinl, 7.0f},
                    FunctionCase{"SinOfManyTurns", portable_math::Sin, sinl, 100000.0f},
                    FunctionCase{"CosOfAnAngle", portable_math::Cos, cosl, 7.0f},
                    FunctionCase{"CosOfManyTurns", portable_math::Cos, cosl, 100000.0f},
                    FunctionCase{"AtanNearZero", portable_math::Atan, atanl, 2.0f},
                    FunctionCase{"AtanOfSteepSlopes", portable_math::Atan, atanl, 1e6f}),
    [](const testing::TestParamInfo<FunctionCase>& p) { return std::string(p.param.name); });

TEST(PortableMathEdgesTest, InfinityAndNotANumberGiveWhatTheCLibraryGives) {
  const float inf = std::numeric_limits<float>::infinity();
  EXPECT_TRUE(std::isnan(portable_math::Sin(inf)));
  EXPECT_TRUE(std::isnan(portable_math::Cos(-inf)));
  EXPECT_TRUE(std::isnan(portable_math::Atan(std::nanf(""))));
  EXPECT_EQ(portable_math::Atan(inf), static_cast<float>(atanl(INFINITY)));
  EXPECT_EQ(portable_math::Atan(-inf), -static_cast<float>(atanl(INFINITY)));
  EXPECT_TRUE(std::signbit(portable_math::Sin(-0.0f)));
}

}  // namespace
}  // namespace sb
