// The name a player chooses in player_name.txt: read like every data file, as UTF-8, and never
// dropped for the account's name without a line saying so.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "sdk/services/run_poster.h"
#include "sdk/services/sqlite_game_services.h"
#include "tests/engine/log_capture.h"
#include "tests/engine/temp_folder.h"

namespace sb::test {
namespace {

namespace fs = std::filesystem;

struct NameFile {
  const char* name;
  std::function<void(const fs::path& file)> put;
  const char* expect;   // the name runs are sent under; "" for the account's
  bool refused;         // the name cannot be sent: the runs wait
  bool keptAside;       // the file was no name file at all
  const char* line;     // part of the one error line, "" for none
};

class NameFileTest : public testing::TestWithParam<NameFile> {};

TEST_P(NameFileTest, GivesTheNameOrSaysWhyNot) {
  LogCapture log;
  TempFolder temp;
  const fs::path file = temp / RunPoster::kNameFileName;
  GetParam().put(file);
  PlayerNameChoice chosen = RunPoster::PlayerName(temp.Path());
  std::string expect = *GetParam().expect ? GetParam().expect : SqliteGameServices::LocalPlayerName();
  EXPECT_EQ(chosen.name, expect);
  EXPECT_EQ(!chosen.refusal.empty(), GetParam().refused) << chosen.refusal;
  bool aside = false;
  for (const auto& entry : fs::directory_iterator(temp.Path()))
    aside = aside || entry.path().filename().string().rfind("player_name.txt.bad-", 0) == 0;
  EXPECT_EQ(aside, GetParam().keptAside);
  if (*GetParam().line) {
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
    EXPECT_TRUE(log.Has(LogLevel::Error, {"player_name.txt", GetParam().line}));
  } else {
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
  }
}

void Write(const fs::path& file, const std::string& text) { TempFolder::WriteText(file, text); }

const NameFile kNameFiles[] = {
    {"Missing", [](const fs::path&) {}, "", false, false, ""},
    {"OneLine", [](const fs::path& f) { Write(f, "Ann\n"); }, "Ann", false, false, ""},
    {"Composed", [](const fs::path& f) { Write(f, "Zo\xC3\xAB\n"); }, "Zo\xC3\xAB", false, false, ""},
    {"OnTheSecondLine", [](const fs::path& f) { Write(f, "\n  \nAnn\n"); }, "Ann", false, false, ""},
    {"SpacesAndWindowsLineEnd", [](const fs::path& f) { Write(f, "  Ann \r\nBob\r\n"); }, "Ann", false, false, ""},
    {"Blank", [](const fs::path& f) { Write(f, " \n\n"); }, "", false, false, ""},
    {"Latin1", [](const fs::path& f) { Write(f, "Zo\xEB\n"); }, "", true, false, "not UTF-8"},
    {"Over4KB", [](const fs::path& f) { Write(f, "Ann\n" + std::string(5000, ' ')); }, "", false, true, "larger"},
    {"AFolder", [](const fs::path& f) { fs::create_directory(f); }, "", false, true, "not a regular file"},
};
INSTANTIATE_TEST_SUITE_P(Files, NameFileTest, testing::ValuesIn(kNameFiles),
                         [](const testing::TestParamInfo<NameFile>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace sb::test
