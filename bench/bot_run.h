#pragma once
// The run the window benchmarks play: a seeded bot from the first frame, in a fresh data folder.
#include <filesystem>
#include <string>

#include "sim/sim_options.h"

namespace bench {

inline sb::SimOptions BotRun(const char* folderName, int frames) {
  sb::SimOptions o{};
  o.seed = 7;
  o.clock = std::string("2026-12-23T10:00:00");
  o.play = o.autoplay = true;
  o.frames = frames;
  auto dir = std::filesystem::temp_directory_path() / folderName;
  std::filesystem::remove_all(dir);
  o.dataDir = dir.string();
  return o;
}

}  // namespace bench
