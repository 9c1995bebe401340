#pragma once
// The one global random generator (xorshift128). The same seed gives the same draws.
// A World may carry a salt that every reseed mixes in, so that the same seeds give another run to
// another salt: a run keyed to its player's key plays the same way only under that key.
#include <cstdint>

namespace sb {

class Random {
 public:
  // Unsalted (salt 0): the seed spread over the state as it always was. Salted: the state drawn
  // from seed and salt together, never all zero.
  static void InitState(int32_t seed);
  // The salt of the World current; set before its first InitState, kept for its whole life.
  static void SetSalt(uint64_t salt);
  // Uniform integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
  static int32_t Range(int32_t minInclusive, int32_t maxExclusive);
  // Uniform float in [0, 1], both ends included.
  static float Value();

  struct State {
    uint32_t x, y, z, w;
  };
  // The state a seed gives unsalted: the seed spread over the four words, as a linear
  // congruential warm-up does.
  static constexpr State Seeded(int32_t seed) {
    State s{};
    s.x = static_cast<uint32_t>(seed);
    s.y = s.x * 1812433253u + 1u;
    s.z = s.y * 1812433253u + 1u;
    s.w = s.z * 1812433253u + 1u;
    return s;
  }
  // The generator's whole state, so a run started mid-stream (a retry) can be replayed.
  static State GetState() { return state(); }
  static void SetState(const State& s) { state() = s; }

 private:
  static uint32_t Next();
  static State& state();
};

}  // namespace sb
