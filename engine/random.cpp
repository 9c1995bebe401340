#include "engine/random.h"
#include "engine/world.h"

namespace sb {

namespace {

// Spreads the seed over the four words, as a linear congruential warm-up does.
Random::State Seeded(int32_t seed) {
  Random::State s{};
  s.x = static_cast<uint32_t>(seed);
  s.y = s.x * 1812433253u + 1u;
  s.z = s.y * 1812433253u + 1u;
  s.w = s.z * 1812433253u + 1u;
  return s;
}

}  // namespace

Random::State& Random::state() {
  static WorldLocal<State> s([] { return Seeded(0); });
  return *s;
}

void Random::InitState(int32_t seed) { state() = Seeded(seed); }

uint32_t Random::Next() {
  State& s = state();
  uint32_t t = s.x ^ (s.x << 11);
  s.x = s.y;
  s.y = s.z;
  s.z = s.w;
  s.w = s.w ^ (s.w >> 19) ^ (t ^ (t >> 8));
  return s.w;
}

int32_t Random::Range(int32_t minInclusive, int32_t maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  // In unsigned arithmetic: the span of a wide range overflows an int32.
  uint32_t span = static_cast<uint32_t>(maxExclusive) - static_cast<uint32_t>(minInclusive);
  return static_cast<int32_t>(static_cast<uint32_t>(minInclusive) + Next() % span);
}

float Random::Value() { return static_cast<float>(Next() & 0x7FFFFFu) / static_cast<float>(0x7FFFFFu); }

}  // namespace sb
