/*
 * Sends a message through the level functions and checks where it arrives: bare at a sink set by
 * the test, or tagged and ended with a newline on stderr by default.
 */
#include "engine/log.h"

#include <gtest/gtest.h>

#include "tests/engine/log_capture.h"

namespace sb {
namespace {

struct LevelCase {
  void (*write)(std::string_view);
  LogLevel level;
  const char* stderrLine;
};

const LevelCase kLevels[] = {
    {Log::Info, LogLevel::Info, "[info] hello\n"},
    {Log::Warning, LogLevel::Warning, "[warning] hello\n"},
    {Log::Error, LogLevel::Error, "[error] hello\n"},
};

TEST(Log, SinkReceivesLevelAndText) {
  test::LogCapture capture;
  for (const LevelCase& c : kLevels) c.write("hello");
  ASSERT_EQ(capture.lines.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(capture.lines[i].level, kLevels[i].level);
    EXPECT_EQ(capture.lines[i].text, "hello");
  }
}

// Needs the default sink in place, which LogCapture's destructor restores at the end of the test
// above.
TEST(Log, DefaultSinkWritesOneTaggedLineToStderr) {
  for (const LevelCase& c : kLevels) {
    testing::internal::CaptureStderr();
    c.write("hello");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.stderrLine);
  }
}

TEST(Log, NullSinkRestoresStderr) {
  Log::SetSink([](LogLevel, std::string_view) {});
  // The sink before it swallows every line, so text can reach stderr again only if null brings the
  // default back.
  Log::SetSink(nullptr);
  testing::internal::CaptureStderr();
  Log::Info("back");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[info] back\n");
}

}  // namespace
}  // namespace sb
