/*
 * Checks which source decides the data and cache folders, and that asking for them creates them.
 * The choice rests on process-wide state: environment variables and the folders given to
 * Configure. The fixture therefore saves and clears the variables, then restores them, and a table
 * of source mixes names the expected winner. Each row must begin with Clear, or the flag folders
 * of an earlier row would still win.
 */
#include "engine/data_folders.h"

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "tests/engine/log_capture.h"
#include "tests/engine/temp_folder.h"
#include "engine/log.h"

namespace sb {
namespace {
namespace fs = std::filesystem;

constexpr const char* kVars[] = {"SWITCHBACK_DATA_DIR", "SWITCHBACK_CACHE_DIR", "XDG_DATA_HOME", "XDG_CACHE_HOME",
                                 "HOME"};

// Clears the variables that choose the folders and puts them back afterwards.
class DataFoldersTest : public testing::Test {
 protected:
  void SetUp() override {
    // Only variables that are set get an entry, so TearDown can tell one that was empty from one
    // that was absent.
    for (const char* var : kVars)
      if (const char* value = std::getenv(var)) saved_[var] = value;
    Clear();
  }
  void TearDown() override {
    for (const char* var : kVars) {
      auto it = saved_.find(var);
      if (it != saved_.end())
        ::setenv(var, it->second.c_str(), 1);
      else
        ::unsetenv(var);
    }
    // Drops folders the test configured, so that later code goes by the restored variables.
    DataFolders::Reset();
  }
  void Clear() {
    for (const char* var : kVars) ::unsetenv(var);
    DataFolders::Reset();
  }
  void Set(const char* var, const std::string& value) { ::setenv(var, value.c_str(), 1); }

  test::TempFolder temp_;

 private:
  std::map<std::string, std::string> saved_;
};

struct ResolutionCase {
  const char* name;
  bool flag, own, xdg;          // which sources are set (HOME always is)
  // An empty string and a relative path both count as unusable, so the search moves on to HOME.
  const char* xdgOverride;      // when set, the XDG variables hold this instead
  const char* data;             // expected folders, relative to the temp root
  const char* cache;
};

// The first row sets every source, so only priority can decide it; the next ones each take the
// strongest source away. Own variables name the folder itself, while XDG and HOME paths get
// "switchback" added.
const ResolutionCase kResolution[] = {
    {"FlagWins", true, true, true, nullptr, "flag-data", "flag-cache"},
    {"OwnVariableBeforeXdg", false, true, true, nullptr, "own-data", "own-cache"},
    {"XdgBeforeHome", false, false, true, nullptr, "xdg-data/switchback", "xdg-cache/switchback"},
    {"HomeLast", false, false, false, nullptr, "home/.local/share/switchback", "home/.cache/switchback"},
    {"EmptyXdgIgnored", false, false, true, "", "home/.local/share/switchback", "home/.cache/switchback"},
    {"RelativeXdgIgnored", false, false, true, "relative", "home/.local/share/switchback", "home/.cache/switchback"},
};

TEST_F(DataFoldersTest, ResolutionOrderAndFolderCreation) {
  for (const ResolutionCase& c : kResolution) {
    SCOPED_TRACE(c.name);
    Clear();
    // Three rows expect the same path under HOME. With a root of its own, no row can pass the
    // directory checks on folders made by another.
    const fs::path root = temp_.Path() / c.name;
    Set("HOME", (root / "home").string());
    if (c.own) Set("SWITCHBACK_DATA_DIR", (root / "own-data").string());
    if (c.own) Set("SWITCHBACK_CACHE_DIR", (root / "own-cache").string());
    if (c.xdg) Set("XDG_DATA_HOME", c.xdgOverride ? c.xdgOverride : (root / "xdg-data").string());
    if (c.xdg) Set("XDG_CACHE_HOME", c.xdgOverride ? c.xdgOverride : (root / "xdg-cache").string());
    if (c.flag) DataFolders::Configure(root / "flag-data", root / "flag-cache");

    EXPECT_EQ(DataFolders::Data(), root / c.data);
    EXPECT_EQ(DataFolders::Cache(), root / c.cache);
    EXPECT_TRUE(fs::is_directory(root / c.data));
    EXPECT_TRUE(fs::is_directory(root / c.cache));
  }
}

TEST_F(DataFoldersTest, FolderThatCannotBeCreatedIsLogged) {
  test::TempFolder::WriteText(temp_ / "plain", "");
  // "plain" is a file, so no folder can be made under it, even by root.
  DataFolders::Configure(temp_ / "plain" / "data", std::nullopt);
  // Capturing starts after Configure, so the error has to come from the Data call, which still
  // returns the path.
  test::LogCapture capture;
  EXPECT_EQ(DataFolders::Data(), temp_ / "plain" / "data");
  EXPECT_TRUE(capture.Has(LogLevel::Error, {(temp_ / "plain" / "data").string()}));
}

}  // namespace
}  // namespace sb
