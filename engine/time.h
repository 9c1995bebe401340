#pragma once
// The engine's clock. Game code reads time only from here; the frame loop (or a test) drives it.
#include <cstdint>
#include <ctime>

namespace sb {

// Longest frame time the game is given: a stall (window dragged, machine busy) becomes a short
// frame, so the ball moves at most 0.9 units in one step and cannot jump across a 3-unit tile.
// Every front end clamps to it.
inline constexpr float kMaxFrameSeconds = 1.0f / 30.0f;

// Shortest frame time the game is given. The fastest displays sold refresh at 500 Hz (2 ms); half
// that leaves room for a late frame's successor arriving early. A front end that would step a
// shorter frame waits (or skips the step) first, so what it records is what it played.
inline constexpr float kMinFrameSeconds = 1.0f / 1000.0f;

// How far the wall clock may drift from the device's before a front end steps it back on.
inline constexpr int64_t kWallClockSlackMillis = 100;

class Time {
 public:
  static float DeltaTime() { return state().deltaTime; }
  static float UnscaledDeltaTime() { return state().unscaledDeltaTime; }
  // Seconds of game time since start, at the beginning of this frame.
  static float Clock() { return state().clock; }
  static int FrameCount() { return state().frameCount; }
  // Local wall clock: the configured start plus the game time elapsed since, plus the steps the
  // front end makes to keep it on the device's clock (game time stalls, stands still under an
  // advert and stops while the window is away; the calendar must not).
  static std::tm LocalNow();
  static std::time_t WallClockSeconds();

  // Engine side.
  static void Reset();
  // The wall clock at start, to the millisecond when the front end knows it.
  static void SetWallClockStart(std::time_t start, int milliseconds = 0);
  static void BeginFrame(float deltaSeconds);
  // While held (a full-screen advert shows), game time stands still: DeltaTime is 0 and the clock
  // waits, while UnscaledDeltaTime keeps the real frame time for whatever holds the game.
  static void SetGameHeld(bool held) { state().gameHeld = held; }
  static bool GameHeld() { return state().gameHeld; }
  // Milliseconds (0..999) of the local wall clock.
  static int LocalMilliseconds();
  // Moves the wall clock by a step of its own, ahead of game time (or back, as the device's may).
  static void StepWallClock(int64_t milliseconds);
  // The step that makes the coming frame read the wall clock at the given device time (in
  // milliseconds since the epoch); taken before the frame, so the frame's own reads agree.
  static int64_t WallClockStepTo(int64_t deviceMilliseconds);
  // Once a displayed frame, before the frame and any pause it brings: steps the wall clock onto
  // the device's clock when the two are kWallClockSlackMillis or more apart, and returns the step
  // (0 when none). The slack keeps frame-time jitter out of replays.
  static int64_t FollowDeviceClock(int64_t deviceMilliseconds);
  // The device's clock, in milliseconds since the epoch: for front ends only.
  static int64_t DeviceMilliseconds();

  struct State {
    float deltaTime = 0;
    float unscaledDeltaTime = 0;
    float clock = 0;
    double preciseClock = 0;
    int frameCount = 0;
    float timeScale = 1;
    std::time_t wallStart = 0;
    int wallStartMillis = 0;
    bool wallStartSet = false;
    bool gameHeld = false;
    int64_t wallLeadMillis = 0;  // the wall clock's steps beyond game time, summed
  };
  // The whole clock, so a run that began mid-session (a retry) can be replayed from its load.
  static State Save() { return state(); }
  static void Restore(const State& s) { state() = s; }

 private:
  // In world.h: the clock is a member of the World.
  static State& state();
  // Milliseconds of wall clock past the start's whole second, once the clock has reached `precise`.
  static int64_t WallMillisAt(double precise);
};

}  // namespace sb

// Last: the World holds a Time::State, so world.h needs all of the above first.
#include "engine/world.h"
