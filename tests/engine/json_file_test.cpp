/*
 * Checks reading and writing JSON files, both into a typed record and as a plain document. A
 * missing file is an ordinary outcome, while one that cannot be used is renamed beside its old
 * place and logged with a reason. In both cases the caller's record keeps its former values. The
 * tests start from values other than the defaults, so a reset or a half-finished read would show.
 */
#include "engine/json_file.h"

#include <sys/stat.h>

#include <functional>
#include <tuple>

#include <gtest/gtest.h>

#include "tests/engine/log_capture.h"
#include "tests/engine/temp_folder.h"
#include "engine/file_system.h"
#include "engine/json_record.h"
#include "engine/log.h"

namespace sb {
namespace {
namespace fs = std::filesystem;
using test::TempFolder;

struct Progress {
  int32_t best = 0;
  std::vector<std::string> balls = {"white"};

  // One visitor serves both directions, so the names given here are the JSON keys for writing as
  // well as reading. They also appear in error texts, such as "balls[1]".
  template <class V>
  void VisitFields(V& v) {
    v("best", best);
    v("balls", balls);
  }
  bool operator==(const Progress&) const = default;
};

// The one file beside `file` whose name starts with "<name>.bad-", or an empty path.
fs::path KeptAsideCopy(const fs::path& file) {
  fs::path found;
  for (const auto& entry : fs::directory_iterator(file.parent_path()))
    if (entry.path().filename().string().starts_with(file.filename().string() + ".bad-")) {
      // A second match also gives an empty path, so a test that expects a path proves there is
      // exactly one copy.
      if (!found.empty()) return {};
      found = entry.path();
    }
  return found;
}

TEST(JsonFile, MissingFileLeavesRecordAndSaysNothing) {
  TempFolder temp;
  test::LogCapture capture;
  Progress p{7, {"red"}};
  EXPECT_EQ(ReadJsonFile(temp / "progress.json", p), JsonFileStatus::Missing);
  EXPECT_EQ(p, (Progress{7, {"red"}}));
  // The capture holds lines of every level it sees, so this rules out more than errors.
  EXPECT_TRUE(capture.lines.empty());
}

TEST(JsonFile, WriteThenReadRoundTrips) {
  TempFolder temp;
  // The folder "sub" does not exist yet; writing has to create it.
  const fs::path file = temp / "sub" / "progress.json";
  ASSERT_TRUE(WriteJsonFile(file, Progress{12, {"red", "blue"}}));
  // Starts with "white" in balls, so the read must replace the list; adding to it would give three
  // entries.
  Progress p;
  EXPECT_EQ(ReadJsonFile(file, p), JsonFileStatus::Ok);
  EXPECT_EQ(p, (Progress{12, {"red", "blue"}}));
}

struct BadFileCase {
  const char* contents;
  const char* problem;  // in the error line
};

class JsonFileBad : public testing::TestWithParam<BadFileCase> {};

TEST_P(JsonFileBad, IsKeptAsideWithItsBytesAndRecordUntouched) {
  TempFolder temp;
  const fs::path file = temp / "progress.json";
  TempFolder::WriteText(file, GetParam().contents);
  test::LogCapture capture;
  Progress p{3, {"green"}};
  EXPECT_EQ(ReadJsonFile(file, p), JsonFileStatus::KeptAside);
  // In the case with ["red", 2] the first element is valid, so this also shows that no part of a
  // failed read reaches the record.
  EXPECT_EQ(p, (Progress{3, {"green"}}));
  EXPECT_FALSE(fs::exists(file));
  const fs::path aside = KeptAsideCopy(file);
  ASSERT_FALSE(aside.empty());
  EXPECT_EQ(TempFolder::ReadText(aside), GetParam().contents);
  EXPECT_TRUE(capture.Has(LogLevel::Error, {file.string(), aside.string(), GetParam().problem}));
}

// The first two contents do not parse at all: an empty file and an object cut short. The other two
// are valid JSON with a wrong type, and the error names the spot: 2 is the second element, hence
// balls[1].
INSTANTIATE_TEST_SUITE_P(JsonFile, JsonFileBad,
                         testing::Values(BadFileCase{"", "not valid JSON"},
                                         BadFileCase{"{\"best\": 1", "not valid JSON"},
                                         BadFileCase{R"({"best": "high"})", "best"},
                                         BadFileCase{R"({"balls": ["red", 2]})", "balls[1]"}));

// What stands in the file's place: anything but a regular file of at most 1 MB is a bad file, for the
// record reader and the document reader alike.
struct NotAFileCase {
  const char* name;
  const char* problem;
  std::function<void(const fs::path& file)> make;
};

// The bool picks the reader: true for ReadJsonDocument, false for ReadJsonFile.
class JsonFileNotUsable : public testing::TestWithParam<std::tuple<NotAFileCase, bool>> {};

TEST_P(JsonFileNotUsable, IsKeptAsideWithAReason) {
  const auto& [c, asDocument] = GetParam();
  TempFolder temp;
  const fs::path file = temp / "progress.json";
  c.make(file);
  test::LogCapture capture;
  Progress p{3, {"green"}};
  if (asDocument)
    EXPECT_EQ(ReadJsonDocument(file), std::nullopt);
  else
    EXPECT_EQ(ReadJsonFile(file, p), JsonFileStatus::KeptAside);
  EXPECT_EQ(p, (Progress{3, {"green"}}));
  // symlink_status looks at the entry itself, not at what a link leads to, so a link left in place
  // would be noticed.
  EXPECT_FALSE(fs::exists(fs::symlink_status(file)));
  // Only the name is looked up. Reading the copy could block on the pipe and would never end on
  // /dev/zero.
  EXPECT_FALSE(KeptAsideCopy(file).empty());
  EXPECT_TRUE(capture.Has(LogLevel::Error, {file.string(), c.problem}));
}

INSTANTIATE_TEST_SUITE_P(
    JsonFile, JsonFileNotUsable,
    testing::Combine(
        testing::Values(
            NotAFileCase{"NamedPipe", "not a regular file", [](const fs::path& f) { ::mkfifo(f.c_str(), 0600); }},
            NotAFileCase{"LinkToDevZero", "not a regular file",
                         [](const fs::path& f) { fs::create_symlink("/dev/zero", f); }},
            NotAFileCase{"OverOneMegabyte", "larger than 1 MB",
                         [](const fs::path& f) {
                           // Spaces before the closing brace are valid JSON, so size is the only
                           // reason to refuse it. The text is 11 bytes over the limit: 10 in front
                           // and 1 behind.
                           TempFolder::WriteText(f, "{\"best\": 1" + std::string(files::kMaxRecordBytes, ' ') + "}");
                         }}),
        testing::Bool()),
    [](const testing::TestParamInfo<std::tuple<NotAFileCase, bool>>& i) {
      // Both parts are needed for unique names, as each kind runs with both readers:
      // NamedPipeAsRecord and NamedPipeAsDocument.
      return std::string(std::get<0>(i.param).name) + (std::get<1>(i.param) ? "AsDocument" : "AsRecord");
    });

TEST(JsonFile, DocumentReadKeepsBadFileAside) {
  TempFolder temp;
  const fs::path file = temp / "doc.json";
  // Starts as true, so the call itself has to set it to false for a missing file.
  bool keptAside = true;
  EXPECT_EQ(ReadJsonDocument(file, &keptAside), std::nullopt);
  EXPECT_FALSE(keptAside);

  TempFolder::WriteText(file, R"({"a": [1, 2]})");
  EXPECT_EQ(ReadJsonDocument(file, &keptAside), nlohmann::json::parse(R"({"a": [1, 2]})"));
  EXPECT_FALSE(keptAside);

  TempFolder::WriteText(file, "{nope");
  test::LogCapture capture;
  EXPECT_EQ(ReadJsonDocument(file, &keptAside), std::nullopt);
  // Missing and bad files both return nullopt; this flag is what tells them apart.
  EXPECT_TRUE(keptAside);
  EXPECT_FALSE(fs::exists(file));
  EXPECT_FALSE(KeptAsideCopy(file).empty());
  EXPECT_TRUE(capture.Has(LogLevel::Error, {file.string(), "not valid JSON"}));
}

}  // namespace
}  // namespace sb
