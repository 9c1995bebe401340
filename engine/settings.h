#pragma once
// Build settings (store page, ad and leaderboard ids, font). Compiled-in defaults, overridden by the
// JSON object of strings shipped in assets/settings.json. The file is never renamed or rewritten.
#include <filesystem>
#include <string>
#include <string_view>

namespace sb {

class Settings {
 public:
  // Back to the defaults, then the file's values on top; a bad file is logged and the defaults stay.
  static void Load(const std::filesystem::path& file);
  // An unknown key gives "" and a warning.
  static std::string Get(std::string_view key);
  static void Set(std::string_view key, std::string value);
  static void Reset();
};

}  // namespace sb
