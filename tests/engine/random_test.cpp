// The global generator: reproducible from a seed, and draws inside their ranges.
#include "engine/random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

namespace sb {
namespace {

// Reseeds first, so the result depends only on the seed and the salt in force. Even positions hold
// Range draws and odd ones Value draws; integers below 1000 convert to float exactly.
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
    // Starting at the opposite extremes lets the first draw replace both.
    int32_t lo = std::numeric_limits<int32_t>::max(), hi = std::numeric_limits<int32_t>::min();
    for (int i = 0; i < 2000; ++i) {
      int32_t v = Random::Range(r.min, r.max);
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
    EXPECT_GE(lo, r.min);
    EXPECT_LT(hi, r.max);
    // Widened because the full range spans 4294967295, which overflows int32_t. The three small
    // ranges hold 2, 6 and 1 values, so 2000 draws reach both ends, and the fixed seed makes the
    // outcome repeat.
    if (int64_t{r.max} - r.min <= 8) {  // small ranges: every value turns up
      EXPECT_EQ(lo, r.min);
      EXPECT_EQ(hi, r.max - 1);
    }
  }
}

// Covers both an empty range and a reversed one, where the maximum lies below the minimum.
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

// A salt keys every reseed to its player: the same seeds give another run to another salt.
class RandomSaltTest : public testing::Test {
 protected:
  // The salt is global and would change the seeded sequences of later tests.
  void TearDown() override { Random::SetSalt(0); }
  // The salt goes in before the seed, so the state read back was seeded under it.
  static Random::State StateFor(int32_t seed, uint64_t salt) {
    Random::SetSalt(salt);
    Random::InitState(seed);
    return Random::GetState();
  }
  static bool Same(const Random::State& a, const Random::State& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
  }
};

TEST_F(RandomSaltTest, NoSaltKeepsTheStateEveryRecordedRunWasPlayedWith) {
  // The spread every trace and replay so far was recorded with; it must never change.
  Random::State s = StateFor(42, 0);
  EXPECT_EQ(s.x, 42u);
  // Unsigned arithmetic wraps at 32 bits: 42 * 1812433253 + 1 is 76122196627, which leaves
  // 3107752595. Each word is derived from the wrapped word before it.
  EXPECT_EQ(s.y, 42u * 1812433253u + 1u);
  EXPECT_EQ(s.z, s.y * 1812433253u + 1u);
  EXPECT_EQ(s.w, s.z * 1812433253u + 1u);
}

TEST_F(RandomSaltTest, ASaltedStateIsItsOwnAndTheSameOnEveryCall) {
  const uint64_t salt = 0x1234'5678'9ABC'DEF0ull;
  for (int32_t seed : {0, 1, 42, -7, 59'940}) {
    SCOPED_TRACE(seed);
    Random::State salted = StateFor(seed, salt);
    EXPECT_TRUE(Same(salted, StateFor(seed, salt)));
    EXPECT_FALSE(Same(salted, StateFor(seed, 0)));
    EXPECT_FALSE(Same(salted, StateFor(seed, salt + 1)));
    EXPECT_FALSE(Same(salted, StateFor(seed + 1, salt)));
    // The OR is zero only if all four words are zero, so a single set bit in the state is enough.
    EXPECT_NE(salted.x | salted.y | salted.z | salted.w, 0u);
  }
}

TEST_F(RandomSaltTest, ASaltChangesTheDrawsNotTheirRanges) {
  Random::SetSalt(99);
  std::vector<float> salted = Draws(42);
  Random::SetSalt(0);
  EXPECT_NE(salted, Draws(42));
  // Steps by two because Draws stores a Range result and then a Value result.
  for (size_t i = 0; i < salted.size(); i += 2) {
    EXPECT_GE(salted[i], 0);
    EXPECT_LT(salted[i], 1000);
    EXPECT_GE(salted[i + 1], 0.0f);
    EXPECT_LE(salted[i + 1], 1.0f);
  }
}

}  // namespace
}  // namespace sb
