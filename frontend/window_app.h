#pragma once
// The game in a window: GLFW input in, the scene drawn with OpenGL ES 2, sound through OpenAL.
#include <optional>
#include <string>

#include "replay/replay.h"
#include "scene/game_session.h"
#include "sim/sim_options.h"

namespace sb {

struct WindowAppOptions {
  SessionConfig session;
  int width = 540;
  int height = 960;
  // Screenshot mode: a fixed frame time of 1/60 s for `frames` frames, then a PNG of the last.
  std::optional<std::string> screenshot;
  int frames = 1;
  bool autoplay = false;
  // Scripted taps for screenshot mode: frame numbers, as the simulator reads them.
  std::optional<std::string> tapsFile;
  // A recorded run to play back at its own pace, in a window of the size it was recorded in.
  std::optional<Replay> replay;
};

// Longest frame time the game is given: a stall (window dragged, machine busy) becomes a short
// frame, so the ball moves at most 0.9 units in one step and cannot jump across a 3-unit tile.
constexpr float kMaxFrameSeconds = 1.0f / 30.0f;

int RunWindowApp(const WindowAppOptions& options);

}  // namespace sb
