#pragma once
// The engine's clock. Game code reads time only from here; the frame loop (or a test) drives it.
#include <cstdint>
#include <ctime>

namespace sb {

// Longest frame time the game is given: a stall (window dragged, machine busy) becomes a short
// frame, so the ball moves at most 0.9 units in one step and cannot jump across a 3-unit tile.
// Every front end clamps to it.
inline constexpr float kMaxFrameSeconds = 1.0f / 30.0f;

class Time {
 public:
  static float DeltaTime() { return state().deltaTime; }
  static float UnscaledDeltaTime() { return state().unscaledDeltaTime; }
  // Seconds of game time since start, at the beginning of this frame.
  static float Clock() { return state().clock; }
  static int FrameCount() { return state().frameCount; }
  // Local wall clock: the configured start plus the game time elapsed since.
  static std::tm LocalNow();
  static std::time_t WallClockSeconds();

  // Engine side.
  static void Reset();
  // The wall clock at start, to the millisecond when the front end knows it.
  static void SetWallClockStart(std::time_t start, int milliseconds = 0);
  static void BeginFrame(float deltaSeconds);
  static void SetTimeScale(float scale) { state().timeScale = scale; }
  // While held (a full-screen advert shows), game time stands still: DeltaTime is 0 and the clock
  // waits, while UnscaledDeltaTime keeps the real frame time for whatever holds the game.
  static void SetGameHeld(bool held) { state().gameHeld = held; }
  static bool GameHeld() { return state().gameHeld; }
  // Milliseconds (0..999) of the local wall clock, from the game time elapsed since the start.
  static int LocalMilliseconds();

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
  };
  // The whole clock, so a run that began mid-session (a retry) can be replayed from its load.
  static State Save() { return state(); }
  static void Restore(const State& s) { state() = s; }

 private:
  static State& state();
};

}  // namespace sb
