// The global generator: reproducible from a seed, and draws inside their ranges.
#include "engine/random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

namespace sb {
namespace {

std::vector<float> Draws(int32_t seed) {
  Random::InitState(seed);
  std::vector<float> out;
  for (int i = 0; i < 50; ++i) {
    out.push_back(static_cast<float>(Random::Range(0, 1000)));
    out.push_back(Random::Value());
  }
  return out;
}

TEST(RandomTest, SameSeedGivesTheSameSequence) {
  EXPECT_EQ(Draws(42), Draws(42));
  EXPECT_NE(Draws(42), Draws(43));
}

TEST(RandomTest, RangeStaysInsideAndCoversItsEnds) {
  struct {
    int32_t min, max;
  } const kRanges[] = {
      {0, 2}, {-3, 3}, {7, 8}, {std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()}};
  Random::InitState(7);
  for (const auto& r : kRanges) {
    SCOPED_TRACE(testing::Message() << "[" << r.min << ", " << r.max << ")");
    int32_t lo = std::numeric_limits<int32_t>::max(), hi = std::numeric_limits<int32_t>::min();
    for (int i = 0; i < 2000; ++i) {
      int32_t v = Random::Range(r.min, r.max);
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
    EXPECT_GE(lo, r.min);
    EXPECT_LT(hi, r.max);
    if (int64_t{r.max} - r.min <= 8) {  // small ranges: every value turns up
      EXPECT_EQ(lo, r.min);
      EXPECT_EQ(hi, r.max - 1);
    }
  }
}

TEST(RandomTest, EmptyRangeGivesItsMinimum) {
  EXPECT_EQ(Random::Range(5, 5), 5);
  EXPECT_EQ(Random::Range(5, 3), 5);
}

TEST(RandomTest, ValueStaysWithinZeroAndOne) {
  Random::InitState(3);
  float lo = 1, hi = 0;
  for (int i = 0; i < 10000; ++i) {
    float v = Random::Value();
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  EXPECT_GE(lo, 0.0f);
  EXPECT_LE(hi, 1.0f);
  EXPECT_LT(lo, 0.01f);
  EXPECT_GT(hi, 0.99f);
}

}  // namespace
}  // namespace sb
