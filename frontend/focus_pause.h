#pragma once
// Holds a run still while the player is away (window unfocused or minimised), as a phone stops a
// game sent to the background: the scene is drawn but not stepped, and the sound device waits.
// In the menus the scene goes on as usual. The app's pause and resume hooks fire either way.
#include <cstdint>
#include <functional>

#include "engine/time.h"
#include "frontend/input_collector.h"
#include "engine/input.h"

namespace sb {

class GameSession;
class OpenAlAudio;
class ReplayRecorder;

class FocusPause {
 public:
  // audio may be null (no sound to hold); a recorder, when given, records every stepped frame.
  FocusPause(GameSession& session, OpenAlAudio* audio, ReplayRecorder* recorder = nullptr)
      : session_(session), audio_(audio), recorder_(recorder) {}
  // One displayed frame: steps the session with dt and the frame's input, or only draws it.
  void Frame(const WindowFrame& frame, float dt, const std::function<void()>& draw);
  bool Holding() const { return holding_; }
  // The device's clock the wall clock follows (milliseconds since the epoch); a test fakes it.
  void SetDeviceClock(std::function<int64_t()> clock) { deviceClock_ = std::move(clock); }

 private:
  bool RunInProgress();
  void Step(float dt, const InputFrame& input, const std::function<void()>& draw);

  GameSession& session_;
  OpenAlAudio* audio_;
  ReplayRecorder* recorder_;
  std::function<int64_t()> deviceClock_ = Time::DeviceMilliseconds;
  bool holding_ = false;
};

}  // namespace sb
