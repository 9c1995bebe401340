/*
 * Checks which addresses may be opened and what happens to the rest. A table goes straight through
 * IsOpenable, while the fixture's tests call Open with a recording handler in place of the
 * launcher and a capture of the log. The handler is shared static state, so it is set before each
 * of those tests and cleared after it.
 */
#include "engine/url_opener.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/engine/log_capture.h"
#include "engine/log.h"

namespace sb {
namespace {

struct UrlCase {
  const char* url;
  bool openable;
};

// The refused entries lack a scheme or a host, use another scheme, start with a space or hold a
// control character. The scheme's case does not matter.
const UrlCase kUrls[] = {
    {"https://switchback.example/store", true},
    {"http://switchback.example/a?b=c#d", true},
    {"HTTPS://SWITCHBACK.EXAMPLE", true},
    {"", false},
    {"switchback.example", false},
    {"ftp://switchback.example", false},
    {"file:///etc/passwd", false},
    {"javascript:alert(1)", false},
    {"https://", false},
    {"http:///path-only", false},
    {" https://switchback.example", false},
    {"https://switchback.example/\nsecond line", false},
    {"https://switchback.example/\ttab", false},
    {"https://switchback.example/\x7f", false},
};

TEST(UrlOpener, AcceptsOnlyPlainHttpUrls) {
  for (const UrlCase& c : kUrls) EXPECT_EQ(UrlOpener::IsOpenable(c.url), c.openable) << c.url;
}

class UrlOpenerTest : public testing::Test {
 protected:
  void SetUp() override {
    // The handler holds this, so it must not outlast the fixture. It copies the view into a
    // string, since the viewed text need not last beyond the call.
    UrlOpener::SetHandler([this](std::string_view url) {
      opened_.emplace_back(url);
      return true;
    });
  }
  void TearDown() override { UrlOpener::SetHandler(nullptr); }
  std::vector<std::string> opened_;
};

TEST_F(UrlOpenerTest, RefusedUrlNeverReachesTheLauncher) {
  test::LogCapture capture;
  // The address is refused for its scheme and also holds a line break, which must not reach the
  // log as it is: one refusal stays one line.
  EXPECT_FALSE(UrlOpener::Open("file:///etc/passwd\nforged line"));
  EXPECT_TRUE(opened_.empty());
  ASSERT_EQ(capture.lines.size(), 1u);
  EXPECT_EQ(capture.lines[0].level, LogLevel::Warning);
  EXPECT_EQ(capture.lines[0].text.find('\n'), std::string::npos);
}

TEST_F(UrlOpenerTest, GoodUrlIsLoggedAndHandedOver) {
  test::LogCapture capture;
  EXPECT_TRUE(UrlOpener::Open("https://switchback.example/store"));
  // Comparing the whole list shows that the address arrived once and unchanged.
  EXPECT_EQ(opened_, std::vector<std::string>{"https://switchback.example/store"});
  EXPECT_TRUE(capture.Has(LogLevel::Info, {"Opening https://switchback.example/store"}));
}

}  // namespace
}  // namespace sb
