/*
 * Advances game time frame by frame and derives the local wall clock from it. BeginFrame adds the
 * previous frame's delta to a double total; wall reads add that total to the start and the summed
 * steps. FollowDeviceClock corrects drift through those steps. All of it lives in one shared
 * State.
 */
#include "engine/time.h"
#include "engine/world.h"

#include <chrono>
#include <cmath>

namespace sb {

// Keeps only the wall start; clock, time scale, hold and summed steps return to their defaults.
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
  // Rounded afresh from the double total, so float error does not pile up over frames.
  s.clock = static_cast<float>(s.preciseClock);
  s.unscaledDeltaTime = deltaSeconds;
  s.deltaTime = s.gameHeld ? 0.0f : deltaSeconds * s.timeScale;
  ++s.frameCount;
}

int64_t Time::WallMillisAt(double precise) {
  const State& s = state();
  return s.wallStartMillis + static_cast<int64_t>(precise * 1000.0) + s.wallLeadMillis;
}

namespace {
// Floor division: a device clock set back before the start still reads the right second.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }
}  // namespace

std::time_t Time::WallClockSeconds() {
  State& s = state();
  if (!s.wallStartSet) SetWallClockStart(std::time(nullptr));
  return s.wallStart + static_cast<std::time_t>(FloorDiv(WallMillisAt(s.preciseClock), 1000));
}

int Time::LocalMilliseconds() {
  int64_t millis = WallMillisAt(state().preciseClock);
  // Floor division keeps this in 0..999: -1 ms gives second -1 and 999, not -1.
  return static_cast<int>(millis - FloorDiv(millis, 1000) * 1000);
}

void Time::StepWallClock(int64_t milliseconds) { state().wallLeadMillis += milliseconds; }

int64_t Time::WallClockStepTo(int64_t deviceMilliseconds) {
  State& s = state();
  if (!s.wallStartSet) SetWallClockStart(std::time(nullptr));
  // What the coming frame will read: BeginFrame first adds this frame's time to the clock.
  double next = s.preciseClock + s.deltaTime;
  // Start 10 s plus 250 ms, next at 1.5 s, no earlier steps: reads 11750, so device time 12000
  // returns 250.
  int64_t reads = static_cast<int64_t>(s.wallStart) * 1000 + WallMillisAt(next);
  return deviceMilliseconds - reads;
}

int64_t Time::FollowDeviceClock(int64_t deviceMilliseconds) {
  int64_t step = WallClockStepTo(deviceMilliseconds);
  // Both bounds are strict: 99 ms either way is ignored, 100 is stepped.
  if (step > -kWallClockSlackMillis && step < kWallClockSlackMillis) return 0;
  StepWallClock(step);
  return step;
}

int64_t Time::DeviceMilliseconds() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::tm Time::LocalNow() {
  std::time_t t = WallClockSeconds();
  std::tm out{};
  localtime_r(&t, &out);
  return out;
}

}  // namespace sb
