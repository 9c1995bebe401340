#pragma once
// Where the game's read-only data lives (catalogue, sounds, settings): an installed game's
// ../share/switchback beside its binary's folder, else the folder given by SWITCHBACK_ASSETS_DIR,
// else the source tree the build was configured with.
#include <filesystem>
#include <string_view>
#include <vector>

namespace sb {

class Assets {
 public:
  static std::filesystem::path Root();
  static void SetRoot(std::filesystem::path root);
  static std::filesystem::path Path(std::string_view relative) { return Root() / relative; }
  // Every file of a folder under the root with that extension, sorted by name (the load order).
  // A missing, unreadable or empty folder gives no files and one warning line.
  static std::vector<std::filesystem::path> List(std::string_view folder, std::string_view extension);
};

}  // namespace sb
