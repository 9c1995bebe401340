// Saves the progress record and the preference store in a loop, one line on stdout after each
// pair, until it is killed. Each start cleans up and carries on from what it reads, as the game does.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "engine/data_folders.h"
#include "engine/json_file.h"
#include "engine/log.h"
#include "engine/preference_store.h"
#include "progress/data.h"
#include "engine/world.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DATA_DIR\n", argv[0]);
    return 2;
  }
  sb::World world;
  sb::WorldScope playing(world);
  sb::Log::SetSink([](sb::LogLevel, std::string_view) {});
  const std::filesystem::path dir = argv[1];
  const std::filesystem::path save = dir / "PlayerData.json";
  sb::PlayerPrefs::Open(dir / "prefs.json");
  sb::files::RemoveStaleTemps(save);
  sb::Data record;
  sb::ReadJsonFile(save, record);
  for (uint32_t i = record.diamonds + 1;; ++i) {
    // Every field carries the counter, so a file holding half of two records would show it.
    record.diamonds = i;
    record.balls.assign(1 + i % 3, "ball-" + std::to_string(i));
    record.color = {float(i % 256) / 255.0f, 0.5f, 1, 1};
    if (!sb::WriteJsonFile(save, record)) return 1;
    sb::PlayerPrefs::SetInt("HighestScore", static_cast<int>(i));
    if (::write(1, "\n", 1) != 1) return 1;
  }
}
