#pragma once
// The game state of a run. The end of a run is the flag isDead, not a state.
#include <cstdint>
#include <string_view>

namespace sb {

enum class PlayState : int32_t {
  NORMAL = 0,
  SPEEDUP = 1,
  SPEEDSLOW = 2,
  MAINMENU = 3,
  GAMEOVER = 4,
};

constexpr std::string_view PlayStateName(PlayState s) {
  switch (s) {
    case PlayState::NORMAL: return "NORMAL";
    case PlayState::SPEEDUP: return "SPEEDUP";
    case PlayState::SPEEDSLOW: return "SPEEDSLOW";
    case PlayState::MAINMENU: return "MAINMENU";
    case PlayState::GAMEOVER: return "GAMEOVER";
  }
  return "UNKNOWN";
}

}  // namespace sb
