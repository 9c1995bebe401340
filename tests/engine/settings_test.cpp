#include "engine/settings.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/engine/log_capture.h"
#include "tests/engine/temp_folder.h"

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
  TempFolder::WriteText(file, R"({"leaderboardId": "board-7", "mystery": "x", "fontPath": 5})");
  const std::string defaultFont = Settings::Get("fontPath");
  Settings::Set("storePageUrl", "changed earlier");
  test::LogCapture capture;
  Settings::Load(file);
  EXPECT_EQ(Settings::Get("leaderboardId"), "board-7");
  EXPECT_EQ(Settings::Get("fontPath"), defaultFont);
  EXPECT_EQ(Settings::Get("storePageUrl"), "https://switchback.example/store");
  EXPECT_TRUE(capture.Has(LogLevel::Warning, {"mystery"}));
  EXPECT_TRUE(capture.Has(LogLevel::Warning, {"fontPath"}));
  EXPECT_EQ(Settings::Get("mystery"), "");
}

TEST_F(SettingsTest, BadFileKeepsDefaultsAndIsNeverMoved) {
  for (const char* contents : {"{broken", R"(["storePageUrl"])"}) {
    SCOPED_TRACE(contents);
    const fs::path file = temp_ / "settings.json";
    TempFolder::WriteText(file, contents);
    Settings::Set("leaderboardId", "stale");
    test::LogCapture capture;
    Settings::Load(file);
    EXPECT_EQ(Settings::Get("leaderboardId"), "sb-leaderboard-best");
    EXPECT_TRUE(capture.Has(LogLevel::Error, {file.string()}));
    EXPECT_EQ(TempFolder::ReadText(file), contents);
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
  EXPECT_EQ(document.size(), 14u);
  test::LogCapture capture;
  for (const auto& [key, value] : document.items()) EXPECT_EQ(Settings::Get(key), value) << key;
  Settings::Load(file);
  EXPECT_TRUE(capture.lines.empty());
}

}  // namespace
}  // namespace sb
