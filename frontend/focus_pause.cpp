#include "frontend/focus_pause.h"

#include "frontend/openal_audio.h"
#include "gameplay/player_script.h"
#include "replay/replay_recorder.h"
#include "scene/game_session.h"
#include "engine/input.h"
#include "engine/time.h"

namespace sb {

void FocusPause::Frame(const WindowFrame& frame, float dt, const std::function<void()>& draw) {
  // Held or not, the calendar keeps to the device's clock; a resume's hooks read it already right.
  int64_t step = Time::FollowDeviceClock(deviceClock_());
  if (recorder_ && step != 0) recorder_->NoteWallClockStep(step);
  if (frame.pauseChanged) {
    session_.loop().SetPaused(frame.paused);
    if (recorder_) recorder_->NotePause(frame.paused);
  }
  // Decided only when away starts: a held run cannot leave its state until it is stepped again.
  bool hold = frame.paused && (holding_ || RunInProgress());
  const bool resuming = holding_ && !hold;
  if (hold != holding_) {
    holding_ = hold;
    if (audio_) audio_->SetSuspended(hold);
  }
  if (hold) {
    if (draw) draw();
    return;
  }
  if (resuming) {
    // The click that brings the window back is the desktop's, not a turn of the ball.
    InputFrame input = frame.input;
    input.pointerPressed = input.pointerReleased = input.pointerHeld = input.keyTap = input.backKey = false;
    Step(dt, input, draw);
    return;
  }
  Step(dt, frame.input, draw);
}

void FocusPause::Step(float dt, const InputFrame& input, const std::function<void()>& draw) {
  if (recorder_)
    recorder_->Frame(session_, dt, input, draw);
  else
    session_.Frame(dt, input, draw);
}

bool FocusPause::RunInProgress() {
  PlayerScript* player = PlayerScript::Instance();
  if (!player || player->isDead) return false;
  PlayState state = player->GetPlayState();
  return state != PlayState::MAINMENU && state != PlayState::GAMEOVER;
}

}  // namespace sb
