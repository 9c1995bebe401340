/*
 * Runs the preference store against a real file in a temporary folder and compares three views of
 * it: what the static getters return, what a reopened store reads back, and the bytes on disk. The
 * store is one per process, so the fixture closes it around each test and the tests must not
 * overlap. A file that can't be used has to be logged, moved to a sibling name starting with
 * prefs.json.bad-, and replaced by an empty store that still accepts writes. Single entries of the
 * wrong type are milder: they are dropped with a warning and the file stays.
 */
#include "engine/preference_store.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/engine/log_capture.h"
#include "tests/engine/temp_folder.h"
#include "engine/log.h"

namespace sb {
namespace {
namespace fs = std::filesystem;
using test::TempFolder;

class PlayerPrefsTest : public testing::Test {
 protected:
  // Closing drops the keys held in memory, so a store used earlier in the same process can't leak
  // values into this test.
  void SetUp() override { PlayerPrefs::Close(); }
  void TearDown() override { PlayerPrefs::Close(); }
  // Goes through Close and Open so that the reads after it come from the file and not from values
  // still in memory.
  void Reopen() {
    PlayerPrefs::Close();
    PlayerPrefs::Open(file_);
  }
  // The directory iterator throws if the parent folder doesn't exist, so call this only once the
  // file's folder has been created.
  size_t KeptAsideCount() const {
    size_t n = 0;
    for (const auto& entry : fs::directory_iterator(file_.parent_path()))
      n += entry.path().filename().string().starts_with("prefs.json.bad-");
    return n;
  }

  TempFolder temp_;
  // Must stay below temp_, which its initializer uses. The "data" folder doesn't exist yet: tests
  // that write the file themselves create it first, the others rely on the store to do so.
  fs::path file_ = temp_ / "data" / "prefs.json";
};

TEST_F(PlayerPrefsTest, EverySetIsOnDiskWithoutSave) {
  PlayerPrefs::Open(file_);
  PlayerPrefs::SetInt("best", 41);
  PlayerPrefs::SetFloat("volume", 0.1f);
  PlayerPrefs::SetString("ball", "glass");
  PlayerPrefs::SetInt("best", 42);
  Reopen();
  EXPECT_EQ(PlayerPrefs::GetInt("best"), 42);
  EXPECT_EQ(PlayerPrefs::GetFloat("volume"), 0.1f);
  EXPECT_EQ(PlayerPrefs::GetString("ball"), "glass");
  // Comparing parsed documents ignores layout and key order but not numbers: 0.1 here is a double,
  // so the float must be written as 0.1. Widened to double it would read 0.10000000149011612 and
  // fail.
  EXPECT_EQ(nlohmann::json::parse(TempFolder::ReadText(file_)),
            nlohmann::json::parse(R"({"ints": {"best": 42}, "floats": {"volume": 0.1},
                                      "strings": {"ball": "glass"}})"));
}

TEST_F(PlayerPrefsTest, DeletesAreOnDisk) {
  PlayerPrefs::Open(file_);
  PlayerPrefs::SetInt("a", 1);
  PlayerPrefs::SetString("b", "x");
  PlayerPrefs::DeleteKey("a");
  Reopen();
  EXPECT_FALSE(PlayerPrefs::HasKey("a"));
  EXPECT_TRUE(PlayerPrefs::HasKey("b"));
  PlayerPrefs::DeleteAll();
  Reopen();
  EXPECT_FALSE(PlayerPrefs::HasKey("b"));
}

TEST_F(PlayerPrefsTest, KeyOfAnotherTypeGivesTheDefault) {
  PlayerPrefs::SetString("k", "text");
  EXPECT_EQ(PlayerPrefs::GetInt("k", 5), 5);
  EXPECT_EQ(PlayerPrefs::GetFloat("k", 2.5f), 2.5f);
  EXPECT_EQ(PlayerPrefs::GetString("missing", "def"), "def");
  // Setting with a new type replaces the old value rather than adding a second one.
  PlayerPrefs::SetInt("k", 3);
  // A key has one type at a time: once "k" is an int, the string getter must fall back to its
  // default.
  EXPECT_EQ(PlayerPrefs::GetString("k", "def"), "def");
  EXPECT_EQ(PlayerPrefs::GetInt("k"), 3);
  PlayerPrefs::DeleteKey("k");
  EXPECT_FALSE(PlayerPrefs::HasKey("k"));
}

TEST_F(PlayerPrefsTest, WithoutAFileTheStoreIsMemoryOnly) {
  PlayerPrefs::SetInt("a", 1);
  EXPECT_EQ(PlayerPrefs::GetInt("a"), 1);
  // With no file open, Save has nowhere to write and must simply do nothing harmful; Close then
  // discards the value.
  PlayerPrefs::Save();
  PlayerPrefs::Close();
  EXPECT_FALSE(PlayerPrefs::HasKey("a"));
}

TEST_F(PlayerPrefsTest, BadFileIsKeptAsideAndTheStoreStartsEmpty) {
  // The first text isn't JSON at all; the second parses, but its root is an array instead of an
  // object.
  for (const char* contents : {"not json", R"(["ints"])"}) {
    SCOPED_TRACE(contents);
    fs::create_directories(file_.parent_path());
    TempFolder::WriteText(file_, contents);
    test::LogCapture capture;
    // The second pass finds the file set aside by the first, so the count goes from 1 to 2. That
    // also needs a new name each time, since overwriting the old one would leave it at 1.
    const size_t asideBefore = KeptAsideCount();
    // On the second pass the store is still open while the bad text is put under it. Close must
    // not write the old keys back, or the bad text would be gone before Open sees it.
    Reopen();
    EXPECT_TRUE(capture.Has(LogLevel::Error, {file_.string()}));
    EXPECT_FALSE(fs::exists(file_));
    EXPECT_EQ(KeptAsideCount(), asideBefore + 1);
    EXPECT_FALSE(PlayerPrefs::HasKey("ints"));
    PlayerPrefs::SetInt("fresh", 1);
    Reopen();
    EXPECT_EQ(PlayerPrefs::GetInt("fresh"), 1);
  }
}

TEST_F(PlayerPrefsTest, NamedPipeInPlaceOfTheFileIsKeptAsideAndTheStoreStartsEmpty) {
  fs::create_directories(file_.parent_path());
  // A plain open for reading on a pipe without a writer blocks, so the store has to look at the
  // file type first or this test would hang.
  ASSERT_EQ(::mkfifo(file_.c_str(), 0600), 0);
  test::LogCapture capture;
  PlayerPrefs::Open(file_);
  EXPECT_TRUE(capture.Has(LogLevel::Error, {file_.string(), "not a regular file"}));
  EXPECT_EQ(KeptAsideCount(), 1u);
  PlayerPrefs::SetInt("fresh", 1);
  Reopen();
  EXPECT_EQ(PlayerPrefs::GetInt("fresh"), 1);
}

// The file is written by hand for speed; it must read as the library would have written it.
TEST_F(PlayerPrefsTest, FileIsTheIndentedDocumentWithEveryKeyEscaped) {
  PlayerPrefs::Open(file_);
  PlayerPrefs::SetString("quote\" back\\ \n", "caf\u00e9 \x01");
  PlayerPrefs::SetInt("b", -3);
  PlayerPrefs::SetInt("a", 2147483647);
  // The ordered type keeps insertion order, so this fixes the order of the sections and the sorted
  // keys: "a" comes before "b" although it was set later. Empty sections are still written.
  nlohmann::ordered_json expected = {{"ints", {{"a", 2147483647}, {"b", -3}}},
                                     {"floats", nlohmann::ordered_json::object()},
                                     {"strings", {{"quote\" back\\ \n", "caf\u00e9 \x01"}}}};
  // Read while the store is open, so the sets must already be in the file.
  EXPECT_EQ(TempFolder::ReadText(file_), expected.dump(4) + "\n");
  PlayerPrefs::SetFloat("f", 0.1f);
  PlayerPrefs::DeleteKey("quote\" back\\ \n");
  expected["floats"]["f"] = 0.1;
  expected["strings"] = nlohmann::ordered_json::object();
  EXPECT_EQ(TempFolder::ReadText(file_), expected.dump(4) + "\n");
}

TEST_F(PlayerPrefsTest, LargeStoreKeepsEveryKeyAcrossAWrite) {
  constexpr int kKeys = 100'000;
  nlohmann::json document = {{"ints", nlohmann::json::object()}};
  for (int i = 0; i < kKeys; ++i) document["ints"]["key" + std::to_string(i)] = i;
  fs::create_directories(file_.parent_path());
  TempFolder::WriteText(file_, document.dump());
  PlayerPrefs::Open(file_);
  PlayerPrefs::SetInt("HighestScore", 9);
  // With exceptions turned off, a truncated file gives a discarded value, which the assertion
  // reports before the lookups below.
  auto written = nlohmann::json::parse(TempFolder::ReadText(file_), nullptr, false);
  ASSERT_FALSE(written.is_discarded());
  EXPECT_EQ(written["ints"].size(), size_t{kKeys} + 1);
  EXPECT_EQ(written["ints"]["key99999"], 99999);
  EXPECT_EQ(written["ints"]["HighestScore"], 9);
}

TEST_F(PlayerPrefsTest, FileOverEightMegabytesIsKeptAside) {
  fs::create_directories(file_.parent_path());
  // Still valid JSON, so only its size can be the reason for refusal: 8,388,608 spaces plus 12
  // other characters.
  TempFolder::WriteText(file_, "{\"ints\": {}" + std::string(size_t{8} << 20, ' ') + "}");
  test::LogCapture capture;
  PlayerPrefs::Open(file_);
  EXPECT_TRUE(capture.Has(LogLevel::Error, {file_.string(), "larger than 8 MB"}));
  EXPECT_EQ(KeptAsideCount(), 1u);
}

TEST_F(PlayerPrefsTest, EntriesOfTheWrongTypeAreSkippedWithAWarning) {
  fs::create_directories(file_.parent_path());
  // "c" has a fraction and "d" is above 2147483647, so neither fits an int. "f" is a whole number,
  // which is accepted as a float.
  TempFolder::WriteText(file_, R"({"ints": {"a": 1, "b": "x", "c": 1.5, "d": 3000000000},
                                   "floats": {"f": 2, "g": true},
                                   "strings": {"s": "v", "t": 3}})");
  test::LogCapture capture;
  PlayerPrefs::Open(file_);
  EXPECT_EQ(PlayerPrefs::GetInt("a"), 1);
  EXPECT_EQ(PlayerPrefs::GetFloat("f"), 2.0f);
  EXPECT_EQ(PlayerPrefs::GetString("s"), "v");
  for (const char* skipped : {"b", "c", "d", "g", "t"}) {
    EXPECT_FALSE(PlayerPrefs::HasKey(skipped)) << skipped;
    // The quotes are part of the search text; a bare "b" could match some other word in the
    // message.
    EXPECT_TRUE(capture.Has(LogLevel::Warning, {std::string("'") + skipped + "'"})) << skipped;
  }
  EXPECT_EQ(capture.Count(LogLevel::Error), 0u);
  EXPECT_TRUE(fs::exists(file_));
}

}  // namespace
}  // namespace sb
