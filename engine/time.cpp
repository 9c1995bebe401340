/*
 * Keeps one clock state per World, which BeginFrame moves on once a frame. The wall clock is
 * derived from a start point plus the precise game clock. If no start was set, the first
 * BeginFrame or WallClockSeconds takes the system time.
 */
#include "engine/time.h"
#include "engine/world.h"

#include <cmath>

namespace sb {

Time::State& Time::state() {
  static WorldLocal<State> s;
  return *s;
}

// The wall clock's start outlives the reset, while the game clock, time scale, hold and frame
// count return to their defaults.
void Time::Reset() {
  bool keepWall = state().wallStartSet;
  std::time_t wall = state().wallStart;
  int millis = state().wallStartMillis;
  state() = State{};
  state().wallStartSet = keepWall;
  state().wallStart = wall;
  state().wallStartMillis = millis;
}

void Time::SetWallClockStart(std::time_t start, int milliseconds) {
  state().wallStart = start;
  state().wallStartMillis = milliseconds;
  state().wallStartSet = true;
}

void Time::BeginFrame(float deltaSeconds) {
  State& s = state();
  if (!s.wallStartSet) SetWallClockStart(std::time(nullptr));
  // The clock advances by the previous frame's time, so the first frame reads 0.
  s.preciseClock += s.deltaTime;
  // The sum is kept in double because small frame times added to a large float would lose
  // precision.
  s.clock = static_cast<float>(s.preciseClock);
  s.unscaledDeltaTime = deltaSeconds;
  s.deltaTime = s.gameHeld ? 0.0f : deltaSeconds * s.timeScale;
  ++s.frameCount;
}

std::time_t Time::WallClockSeconds() {
  State& s = state();
  if (!s.wallStartSet) SetWallClockStart(std::time(nullptr));
  // Milliseconds carry into the seconds: a start at 900 ms plus 0.25 s of game time makes 1150, so
  // one second is added here and LocalMilliseconds gives 150.
  return s.wallStart + static_cast<std::time_t>((s.wallStartMillis + static_cast<int64_t>(s.preciseClock * 1000.0)) / 1000);
}

int Time::LocalMilliseconds() {
  auto elapsed = static_cast<int64_t>(state().preciseClock * 1000.0);
  return static_cast<int>((state().wallStartMillis + elapsed) % 1000);
}

std::tm Time::LocalNow() {
  std::time_t t = WallClockSeconds();
  std::tm out{};
  localtime_r(&t, &out);
  return out;
}

}  // namespace sb
