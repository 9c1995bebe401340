#include "frontend/focus_pause.h"

#include "frontend/openal_audio.h"
#include "gameplay/player_script.h"
#include "scene/game_session.h"

namespace sb {

void FocusPause::Frame(const WindowFrame& frame, float dt, const std::function<void()>& draw) {
  if (frame.pauseChanged) session_.loop().SetPaused(frame.paused);
  // Decided only when away starts: a held run cannot leave its state until it is stepped again.
  bool hold = frame.paused && (holding_ || RunInProgress());
  if (hold != holding_) {
    holding_ = hold;
    if (audio_) audio_->SetSuspended(hold);
  }
  if (!hold) {
    session_.Frame(dt, frame.input, draw);
    return;
  }
  if (draw) draw();
}

bool FocusPause::RunInProgress() {
  PlayerScript* player = PlayerScript::Instance();
  if (!player || player->isDead) return false;
  PlayState state = player->GetPlayState();
  return state != PlayState::MAINMENU && state != PlayState::GAMEOVER;
}

}  // namespace sb
