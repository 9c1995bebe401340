#include "engine/settings.h"
#include "engine/world.h"

#include <cstdlib>
#include <map>
#include <optional>

#include <nlohmann/json.hpp>

#include "engine/file_system.h"
#include "engine/log.h"

namespace sb {
namespace {

struct Default {
  const char* key;
  const char* value;
};

// The one place where settings and their defaults are listed; assets/settings.json mirrors it.
constexpr Default kDefaults[] = {
    {"storePageUrl", "https://switchback.example/store"},
    {"placementGameId", "1234567"},
    {"adUnitAppId", "ca-app-sb~0000000000"},
    {"rewardedAdUnitId", "sb-rewarded-0001"},
    {"interstitialAdUnitId", "sb-interstitial-0001"},
    {"bannerAdUnitId", "sb-banner-0001"},
    {"adTestMode", "false"},
    {"adFill", "ready"},
    {"adLoadSeconds", "1"},
    {"adShowOutcome", "finish"},
    {"adVideoSeconds", "5"},
    {"leaderboardId", "sb-leaderboard-best"},
    {"leaderboardServer", ""},
    {"fontPath", "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"},
};

using Table = std::map<std::string, std::string, std::less<>>;

Table Defaults() {
  Table table;
  for (const Default& d : kDefaults) table.emplace(d.key, d.value);
  return table;
}

Table& Values() {
  static WorldLocal<Table> values(&Defaults);
  return *values;
}

// What a user's own settings file may change.
constexpr std::string_view kUserKeys[] = {"storePageUrl", "leaderboardId", "leaderboardServer", "fontPath"};

bool UserMaySet(std::string_view key) {
  for (std::string_view k : kUserKeys)
    if (k == key) return true;
  return false;
}

void ApplyFile(const std::filesystem::path& file, const nlohmann::json& document, bool userFile) {
  const std::string where = "Settings file " + file.string() + ": ";
  Table& values = Values();
  for (const auto& [key, value] : document.items()) {
    auto it = values.find(key);
    if (it == values.end())
      Log::Warning(where + "unknown key '" + key + "' ignored");
    else if (userFile && !UserMaySet(key))
      Log::Warning(where + "'" + key + "' decides how a run plays, so only the game's own settings set it; ignored");
    else if (!value.is_string())
      Log::Warning(where + "'" + key + "' should be a string; default kept");
    else
      it->second = value.get<std::string>();
  }
}

// The file's object, or nothing (logged) when it cannot be read or is not one.
std::optional<nlohmann::json> ReadSettingsFile(const std::filesystem::path& file) {
  std::string problem;
  std::optional<std::string> text = files::ReadAll(file, files::kMaxRecordBytes, &problem);
  if (!text) {
    Log::Error("Settings file " + file.string() + " " + problem + "; its settings are left out");
    return std::nullopt;
  }
  auto document = nlohmann::json::parse(*text, nullptr, false);
  if (document.is_discarded() || !document.is_object()) {
    Log::Error("Settings file " + file.string() + " is not a JSON object; its settings are left out");
    return std::nullopt;
  }
  return document;
}

}  // namespace

void Settings::Load(const std::filesystem::path& file) {
  Reset();
  if (std::optional<nlohmann::json> document = ReadSettingsFile(file)) ApplyFile(file, *document, false);
}

void Settings::LoadUserFile(const std::filesystem::path& file) {
  if (file.empty() || !files::Exists(file)) return;
  if (std::optional<nlohmann::json> document = ReadSettingsFile(file)) {
    ApplyFile(file, *document, true);
    Log::Info("Settings file " + file.string() + " applied");
  }
}

std::filesystem::path Settings::UserFile() {
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config && config[0] == '/')
    return std::filesystem::path(config) / "switchback" / "settings.json";
  if (const char* home = std::getenv("HOME"); home && *home) return std::filesystem::path(home) / ".config" / "switchback" / "settings.json";
  return {};
}

std::string Settings::Get(std::string_view key) {
  const Table& values = Values();
  auto it = values.find(key);
  if (it != values.end()) return it->second;
  Log::Warning("Unknown setting '" + std::string(key) + "'");
  return {};
}

void Settings::Set(std::string_view key, std::string value) { Values()[std::string(key)] = std::move(value); }

void Settings::Reset() { Values() = Defaults(); }

}  // namespace sb
