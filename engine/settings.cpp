/*
 * Keeps one table of string settings per World, which starts from the compiled-in list and can be
 * overlaid by a JSON file. Load resets the table, then reads, parses and applies the file, so
 * values from an earlier load or Set do not carry over. Get and Set work on that same table, and
 * Get hands out copies.
 */
#include "engine/settings.h"
#include "engine/world.h"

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

// Each entry is judged alone, so a bad one costs only its own value: with {"adFill": 3,
// "adTestMode": "true"} the first is warned about and stays "ready", while the second is still
// set.
void ApplyFile(const std::filesystem::path& file, const nlohmann::json& document) {
  const std::string where = "Settings file " + file.string() + ": ";
  Table& values = Values();
  for (const auto& [key, value] : document.items()) {
    auto it = values.find(key);
    if (it == values.end())
      Log::Warning(where + "unknown key '" + key + "' ignored");
    else if (!value.is_string())
      Log::Warning(where + "'" + key + "' should be a string; default kept");
    else
      it->second = value.get<std::string>();
  }
}

}  // namespace

void Settings::Load(const std::filesystem::path& file) {
  Reset();
  std::string problem;
  std::optional<std::string> text = files::ReadAll(file, files::kMaxRecordBytes, &problem);
  if (!text) {
    Log::Error("Settings file " + file.string() + " " + problem + "; using the defaults");
    return;
  }
  // With exceptions turned off, a syntax error comes back as a discarded value, which the next
  // check logs instead of letting a throw escape.
  auto document = nlohmann::json::parse(*text, nullptr, false);
  if (document.is_discarded() || !document.is_object()) {
    Log::Error("Settings file " + file.string() + " is not a JSON object; using the defaults");
    return;
  }
  ApplyFile(file, document);
}

std::string Settings::Get(std::string_view key) {
  const Table& values = Values();
  // The table's transparent comparator lets find take the string_view without building a string.
  auto it = values.find(key);
  if (it != values.end()) return it->second;
  Log::Warning("Unknown setting '" + std::string(key) + "'");
  return {};
}

// Unlike a file, this can add a key that is not in the list; it lasts until the next Reset.
void Settings::Set(std::string_view key, std::string value) { Values()[std::string(key)] = std::move(value); }

void Settings::Reset() { Values() = Defaults(); }

}  // namespace sb
