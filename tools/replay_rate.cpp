#include "tools/replay_rate.h"

#include <chrono>

#include "engine/log.h"
#include "engine/world.h"
#include "replay/replay_player.h"

namespace sb::tools {

double InProcessRate(const Replay& replay) {
  using Clock = std::chrono::steady_clock;
  auto seconds = [](Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); };
  Clock::time_point start = Clock::now();
  int runs = 0;
  for (; runs < 5 || seconds(start) < 3; ++runs) {
    World world;
    WorldScope scope(world);
    Log::SetSink([](LogLevel, std::string_view) {});  // the game's own log lines
    ReplayPlayer player(replay);
    player.Run();
  }
  return runs / seconds(start);
}

}  // namespace sb::tools
