#pragma once
// Where the player's data (prefs, saves) and throwaway caches live. Each folder is, in order: the
// command-line override, SWITCHBACK_DATA_DIR / SWITCHBACK_CACHE_DIR, the XDG base folder + "switchback",
// then ~/.local/share/switchback or ~/.cache/switchback.
#include <filesystem>
#include <optional>

namespace sb {

class DataFolders {
 public:
  static void Configure(std::optional<std::filesystem::path> dataDir, std::optional<std::filesystem::path> cacheDir);
  // Both create the folder if it is missing (logged on failure) and return it.
  static std::filesystem::path Data();
  static std::filesystem::path Cache();
  // Forgets the overrides.
  static void Reset();
};

}  // namespace sb
