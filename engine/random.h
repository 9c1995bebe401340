#pragma once
// The one global random generator (xorshift128). The same seed gives the same draws.
#include <cstdint>

namespace sb {

class Random {
 public:
  static void InitState(int32_t seed);
  // Uniform integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
  static int32_t Range(int32_t minInclusive, int32_t maxExclusive);
  // Uniform float in [0, 1], both ends included.
  static float Value();

  struct State {
    uint32_t x, y, z, w;
  };
  // The generator's whole state, so a run started mid-stream (a retry) can be replayed.
  static State GetState() { return state(); }
  static void SetState(const State& s) { state() = s; }

 private:
  static uint32_t Next();
  static State& state();
};

}  // namespace sb
