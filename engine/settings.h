#pragma once
// Build settings (store page, ad and leaderboard ids, font). Compiled-in defaults, overridden by the
// JSON object of strings shipped in assets/settings.json, then (in the window) by the user's own
// file in the XDG config folder. Neither file is ever renamed or rewritten.
#include <filesystem>
#include <string>
#include <string_view>

namespace sb {

class Settings {
 public:
  // Back to the defaults, then the file's values on top; a bad file is logged and the defaults stay.
  static void Load(const std::filesystem::path& file);
  // The user's file on top: $XDG_CONFIG_HOME/switchback/settings.json (else ~/.config/...). A
  // missing file is no error. Only keys that leave runs as they are (the leaderboard server, the
  // store page, the font) are taken; the rest decide how a run plays, so replays would not repeat.
  static void LoadUserFile(const std::filesystem::path& file = UserFile());
  static std::filesystem::path UserFile();
  // An unknown key gives "" and a warning.
  static std::string Get(std::string_view key);
  static void Set(std::string_view key, std::string value);
  static void Reset();
};

}  // namespace sb
