#include "engine/random.h"
#include "engine/world.h"

namespace sb {

namespace {

// One step of splitmix64: a full-period 64-bit mixer whose outputs pass the usual statistical tests.
uint64_t SplitMix(uint64_t& s) {
  uint64_t z = (s += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// The salt is mixed first and the seed into its output, so nearby seeds or salts share no state.
Random::State Salted(int32_t seed, uint64_t salt) {
  uint64_t s = salt;
  s = SplitMix(s) ^ static_cast<uint32_t>(seed);
  uint64_t a = SplitMix(s), b = SplitMix(s);
  Random::State out{static_cast<uint32_t>(a), static_cast<uint32_t>(a >> 32), static_cast<uint32_t>(b),
                    static_cast<uint32_t>(b >> 32)};
  if ((out.x | out.y | out.z | out.w) == 0) out.w = 1;  // xorshift stays at zero forever
  return out;
}

}  // namespace

Random::State& Random::state() { return World::Current().random; }

void Random::SetSalt(uint64_t salt) { World::Current().randomSalt = salt; }

void Random::InitState(int32_t seed) {
  uint64_t salt = World::Current().randomSalt;
  state() = salt == 0 ? Seeded(seed) : Salted(seed, salt);
}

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
