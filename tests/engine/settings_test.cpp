/*
 * Checks how a setting gets its value: compiled defaults first, then the build's file, then the
 * user's file on top for the keys it may change. Load begins again from the defaults, so it has to
 * come before LoadUserFile. The settings are one set per process, and the fixture resets them
 * around each test. Log capture tells apart the outcomes that leave the same value behind, such as
 * an ignored key and a broken file.
 */
#include "engine/settings.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/engine/log_capture.h"
#include "tests/engine/temp_folder.h"
#include "engine/log.h"

namespace sb {
namespace {
namespace fs = std::filesystem;
using test::TempFolder;

class SettingsTest : public testing::Test {
 protected:
  void SetUp() override { Settings::Reset(); }
  void TearDown() override { Settings::Reset(); }
  TempFolder temp_;
};

TEST_F(SettingsTest, UnknownKeyIsEmptyWithAWarning) {
  test::LogCapture capture;
  EXPECT_EQ(Settings::Get("noSuchSetting"), "");
  EXPECT_TRUE(capture.Has(LogLevel::Warning, {"noSuchSetting"}));
}

TEST_F(SettingsTest, FileOverridesKnownKeysOnly) {
  const fs::path file = temp_ / "settings.json";
  // One known key, one unknown key and one known key whose value is a number instead of a string;
  // only the first may take effect.
  TempFolder::WriteText(file, R"({"leaderboardId": "board-7", "mystery": "x", "fontPath": 5})");
  const std::string defaultFont = Settings::Get("fontPath");
  // Set before the load to show that Load returns keys the file doesn't mention to their defaults.
  Settings::Set("storePageUrl", "changed earlier");
  test::LogCapture capture;
  Settings::Load(file);
  EXPECT_EQ(Settings::Get("leaderboardId"), "board-7");
  EXPECT_EQ(Settings::Get("fontPath"), defaultFont);
  EXPECT_EQ(Settings::Get("storePageUrl"), "https://switchback.example/store");
  EXPECT_TRUE(capture.Has(LogLevel::Warning, {"mystery"}));
  EXPECT_TRUE(capture.Has(LogLevel::Warning, {"fontPath"}));
  // The warning isn't enough: the unknown key must not have been stored either.
  EXPECT_EQ(Settings::Get("mystery"), "");
}

TEST_F(SettingsTest, TheUsersFileSetsTheServerButNothingThatDecidesARun) {
  const fs::path build = temp_ / "settings.json";
  TempFolder::WriteText(build, R"({"leaderboardServer": "http://build.example:8080", "adFill": "never"})");
  const fs::path user = temp_ / "config" / "switchback" / "settings.json";
  fs::create_directories(user.parent_path());
  TempFolder::WriteText(user, R"({"leaderboardServer": "http://127.0.0.1:8080", "adFill": "fail-load"})");
  test::LogCapture capture;
  Settings::Load(build);
  Settings::LoadUserFile(user);
  EXPECT_EQ(Settings::Get("leaderboardServer"), "http://127.0.0.1:8080");
  EXPECT_EQ(Settings::Get("adFill"), "never") << "the build's, so the run's replay repeats anywhere";
  EXPECT_TRUE(capture.Has(LogLevel::Warning, {"'adFill'", "ignored"}));
  EXPECT_TRUE(capture.Has(LogLevel::Info, {user.string(), "applied"}));
  // The user's file is optional, so a missing one is passed over, whereas Load reports a missing
  // file as an error.
  Settings::LoadUserFile(temp_ / "nobody" / "settings.json");
  EXPECT_EQ(capture.Count(LogLevel::Error), 0u) << "no user file is no error";
}

TEST_F(SettingsTest, TheUsersFileIsInTheXdgConfigFolder) {
  const char* was = std::getenv("XDG_CONFIG_HOME");
  // Copied before setenv, which may invalidate the pointer from getenv. Afterwards "was" serves
  // only to tell an unset variable from one set to an empty string.
  std::string saved = was ? was : "";
  setenv("XDG_CONFIG_HOME", "/home/ann/.cfg", 1);
  EXPECT_EQ(Settings::UserFile(), fs::path("/home/ann/.cfg/switchback/settings.json"));
  // A relative path is ignored and the lookup falls back to .config under HOME, which must be set
  // for this test to run.
  setenv("XDG_CONFIG_HOME", "relative/ignored", 1);
  EXPECT_EQ(Settings::UserFile(), fs::path(std::getenv("HOME")) / ".config/switchback/settings.json");
  if (was)
    setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  else
    unsetenv("XDG_CONFIG_HOME");
}

TEST_F(SettingsTest, BadFileKeepsDefaultsAndIsNeverMoved) {
  for (const char* contents : {"{broken", R"(["storePageUrl"])"}) {
    SCOPED_TRACE(contents);
    const fs::path file = temp_ / "settings.json";
    TempFolder::WriteText(file, contents);
    // Shows that a failed load still resets to the defaults and doesn't leave earlier values
    // standing.
    Settings::Set("leaderboardId", "stale");
    test::LogCapture capture;
    Settings::Load(file);
    EXPECT_EQ(Settings::Get("leaderboardId"), "sb-leaderboard-best");
    EXPECT_TRUE(capture.Has(LogLevel::Error, {file.string()}));
    EXPECT_EQ(TempFolder::ReadText(file), contents);
    // One entry means no copy was set aside, unlike the preference store's handling of a bad file.
    // Both passes reuse the same name, so the count holds for each.
    EXPECT_EQ(std::distance(fs::directory_iterator(temp_.Path()), fs::directory_iterator()), 1);
  }
  test::LogCapture capture;
  Settings::Load(temp_ / "missing.json");
  EXPECT_TRUE(capture.Has(LogLevel::Error, {"missing.json"}));
}

TEST_F(SettingsTest, ShippedFileHoldsExactlyTheCompiledDefaults) {
  const fs::path file = fs::path(SWITCHBACK_SOURCE_DIR) / "assets" / "settings.json";
  auto document = nlohmann::json::parse(TempFolder::ReadText(file), nullptr, false);
  ASSERT_TRUE(document.is_object());
  // The loop below walks only the keys in the file, so this count is what notices a default that
  // the file lacks.
  EXPECT_EQ(document.size(), 14u);
  // Starts before the loop, because a key unknown to the program would log a warning there; the
  // empty log at the end covers both the lookups and the load.
  test::LogCapture capture;
  for (const auto& [key, value] : document.items()) EXPECT_EQ(Settings::Get(key), value) << key;
  Settings::Load(file);
  EXPECT_TRUE(capture.lines.empty());
}

}  // namespace
}  // namespace sb
