/*
 * Checks how Assets::List picks files by extension and what it logs. The fixture points the asset
 * root at a temporary folder, so each test builds its own tree there and lists "balls" under it.
 * Links that lead to no file are passed over silently, while a folder that yields no files costs
 * exactly one warning with its path and a reason.
 */
#include "engine/assets.h"

#include <functional>

#include <gtest/gtest.h>

#include "tests/engine/log_capture.h"
#include "tests/engine/temp_folder.h"
#include "engine/log.h"

namespace sb {
namespace {
namespace fs = std::filesystem;
using test::TempFolder;

class AssetsTest : public testing::Test {
 protected:
  AssetsTest() { Assets::SetRoot(temp_.Path()); }
  // The root is shared by the whole process, so it goes back to the source tree's assets;
  // otherwise later tests would still list this test's folder.
  ~AssetsTest() override { Assets::SetRoot(SWITCHBACK_SOURCE_DIR "/assets"); }

  TempFolder temp_;
  test::LogCapture log_;
};

TEST_F(AssetsTest, SymlinkLoopAmongTheFilesIsSkippedAndTheRestListed) {
  fs::create_directories(temp_ / "balls");
  TempFolder::WriteText(temp_ / "balls" / "a.json", "{}");
  // loop1 and loop2 point at each other, so following either one never reaches a file. All three
  // links end in .json, so the extension alone does not rule them out.
  fs::create_symlink("loop2.json", temp_ / "balls" / "loop1.json");
  fs::create_symlink("loop1.json", temp_ / "balls" / "loop2.json");
  fs::create_symlink("gone.json", temp_ / "balls" / "dangling.json");
  EXPECT_EQ(Assets::List("balls", ".json"), std::vector<fs::path>{temp_ / "balls" / "a.json"});
  EXPECT_EQ(log_.Count(LogLevel::Warning), 0u);
}

struct NoFilesCase {
  const char* name;
  const char* problem;
  std::function<void(const fs::path& root)> make;
};

class AssetsWithoutFiles : public AssetsTest, public testing::WithParamInterface<NoFilesCase> {};

TEST_P(AssetsWithoutFiles, GiveOneWarningNamingTheFolder) {
  GetParam().make(temp_.Path());
  EXPECT_TRUE(Assets::List("balls", ".json").empty());
  EXPECT_EQ(log_.Count(LogLevel::Warning), 1u);
  EXPECT_TRUE(log_.Has(LogLevel::Warning, {(temp_ / "balls").string(), GetParam().problem}));
}

INSTANTIATE_TEST_SUITE_P(
    Folders, AssetsWithoutFiles,
    testing::Values(NoFilesCase{"Missing", "cannot be read", [](const fs::path&) {}},
                    NoFilesCase{"Empty", "holds no .json file",
                                [](const fs::path& root) { fs::create_directories(root / "balls"); }},
                    NoFilesCase{"OnlyOtherKinds", "holds no .json file",
                                [](const fs::path& root) {
                                  // A folder with a matching name: the entry must also be a file
                                  // to be listed.
                                  fs::create_directories(root / "balls" / "sub.json");
                                  TempFolder::WriteText(root / "balls" / "notes.txt", "x");
                                }},
                    NoFilesCase{"FileInItsPlace", "cannot be read",
                                [](const fs::path& root) { TempFolder::WriteText(root / "balls", "x"); }}),
    [](const testing::TestParamInfo<NoFilesCase>& i) { return i.param.name; });

}  // namespace
}  // namespace sb
