#pragma once
// The game in a window: GLFW input in, the scene drawn with OpenGL ES 2, sound through OpenAL.
#include <chrono>
#include <optional>
#include <string>

#include "engine/time.h"
#include "replay/replay.h"
#include "scene/game_session.h"
#include "sim/sim_options.h"

namespace sb {

struct WindowAppOptions {
  SessionConfig session;
  int width = kDefaultWindowWidth;
  int height = kDefaultWindowHeight;
  // Screenshot mode: a fixed frame time of 1/60 s for `frames` frames, then a PNG of the last.
  std::optional<std::string> screenshot;
  int frames = 1;
  bool autoplay = false;
  BotKind bot = BotKind::Perfect;
  // The local wall clock at start (YYYY-MM-DDTHH:MM:SS), as the simulator takes it.
  std::optional<std::string> clock;
  // Scripted taps for screenshot mode, as the simulator reads them ("FRAME" or "FRAME X Y").
  std::optional<std::string> tapsFile;
  // A recorded run to play back at its own pace, in a window of the size it was recorded in.
  std::optional<Replay> replay;
  // Whose run it is, when it was fetched from the board: shown over it with the score so far.
  std::string watchedPlayer;
  std::chrono::steady_clock::time_point watchAskedAt;
};

int RunWindowApp(const WindowAppOptions& options);

}  // namespace sb
