// Runs played against traces recorded earlier: the same seed, clock, frame times and taps must give
// the same frames to the last bit, so that work on the engine's speed cannot change a run (replays
// on the leaderboard server would stop matching). tests/web/trace_test.js holds the browser build
// to the same files. SWITCHBACK_RECORD_TRACES=1 writes the fixtures anew instead of comparing (only
// when a change of behaviour is meant).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "engine/data_folders.h"
#include "tests/engine/log_capture.h"
#include "tests/engine/temp_folder.h"
#include "tests/sim/trace_player.h"

namespace sb::test {

void PrintTo(const TraceCase& c, std::ostream* out) { *out << c.name; }

namespace {

const std::filesystem::path kTraceDir = std::filesystem::path(SWITCHBACK_SOURCE_DIR) / "tests" / "sim" / "traces";

std::filesystem::path FixtureOf(const TraceCase& c) { return kTraceDir / (std::string(c.name) + ".trace"); }

std::vector<std::string> ReadLines(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

void Write(const std::filesystem::path& file, const std::vector<std::string>& lines) {
  std::ofstream out(file);
  for (const std::string& line : lines) out << line << '\n';
}

class RecordedTraceTest : public ::testing::TestWithParam<TraceCase> {};

TEST_P(RecordedTraceTest, FramesMatchTheRecording) {
  LogCapture log;
  TempFolder temp;
  const TraceCase& c = GetParam();
  PlayedTrace played = PlayTrace(c, temp / "data");
  ASSERT_EQ(played.error, "");
  const std::vector<std::string>& lines = played.lines;
  DataFolders::Reset();
  EXPECT_EQ(played.firstTile, c.firstTile) << "the table covers paths starting either way";
  if (const char* record = std::getenv("SWITCHBACK_RECORD_TRACES"); record && std::string(record) == "1") {
    Write(FixtureOf(c), lines);
    GTEST_SKIP() << "recorded " << FixtureOf(c);
  }
  std::vector<std::string> recorded = ReadLines(FixtureOf(c));
  ASSERT_FALSE(recorded.empty()) << "no recording at " << FixtureOf(c);
  for (size_t i = 0; i < std::min(lines.size(), recorded.size()); ++i)
    ASSERT_EQ(lines[i], recorded[i]) << "first frame that differs (frame score diamonds digest)";
  EXPECT_EQ(lines.size(), recorded.size());
}

INSTANTIATE_TEST_SUITE_P(Runs, RecordedTraceTest, ::testing::ValuesIn(TraceCases(kTraceDir)),
                         [](const ::testing::TestParamInfo<TraceCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace sb::test
