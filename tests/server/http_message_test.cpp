// Request heads as the service reads them: what it takes, and what it turns away with which status.
#include "server/http_message.h"

#include <gtest/gtest.h>

#include <string>

namespace sb::server {
namespace {

// Feeds raw request heads from a table to ParseHead and compares what comes back. A row with a
// refusal of 0 expects a parsed request, whose path, keep-alive flag and decoded player parameter
// are checked. With another refusal the test stops after the status, so the row's last three
// columns are not read.
struct HeadCase {
  const char* name;
  const char* head;
  int refusal;  // 0: taken
  const char* path;
  bool keepAlive;
  const char* player;  // the decoded "player" parameter
};

class ParseHeadTest : public testing::TestWithParam<HeadCase> {};

TEST_P(ParseHeadTest, TakesOrRefusesWithTheRightStatus) {
  const HeadCase& c = GetParam();
  ParsedHead p = ParseHead(c.head);
  EXPECT_EQ(p.status, c.refusal) << p.error;
  if (c.refusal != 0) return;
  // Stops here if a status of 0 came without a request, before the lines below dereference it.
  ASSERT_TRUE(p.request);
  EXPECT_EQ(p.request->path, c.path);
  EXPECT_EQ(p.request->keepAlive, c.keepAlive);
  EXPECT_EQ(p.request->get_param_value("player"), c.player);
}

// QueryDecoded covers three decodings at once: %C3%AB is the two UTF-8 bytes of one letter, + is a
// space and %27 an apostrophe. Its trailing x has no value and must not spoil the parse.
const HeadCase kHeads[] = {
    {"Http11KeepsAlive", "GET /api/top HTTP/1.1\r\nHost: x\r\n\r\n", 0, "/api/top", true, ""},
    {"Http11AskedToClose", "GET /api/top HTTP/1.1\r\nConnection: close\r\n\r\n", 0, "/api/top", false, ""},
    {"Http10Closes", "GET /api/top HTTP/1.0\r\n\r\n", 0, "/api/top", false, ""},
    {"Http10AskedToKeepAlive", "GET / HTTP/1.0\r\nConnection: Keep-Alive\r\n\r\n", 0, "/", true, ""},
    {"QueryDecoded", "GET /api/rank?player=Zo%C3%AB+O%27Neil&x HTTP/1.1\r\n\r\n", 0, "/api/rank", true,
     "Zo\u00EB O'Neil"},
    {"QueryWithABrokenEscape", "GET /api/rank?player=%E HTTP/1.1\r\n\r\n", 400, "", true, ""},
    {"Chunked", "POST /api/runs HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n", 411, "", true, ""},
    {"LengthNotANumber", "POST /api/runs HTTP/1.1\r\nContent-Length: 12x\r\n\r\n", 400, "", true, ""},
    {"AnotherProtocol", "GET / HTTP/2.0\r\n\r\n", 505, "", true, ""},
    {"NoVersion", "GET /\r\n\r\n", 400, "", true, ""},
    {"PathNotAbsolute", "GET api HTTP/1.1\r\n\r\n", 400, "", true, ""},
    {"HeaderWithoutAName", "GET / HTTP/1.1\r\n: x\r\n\r\n", 400, "", true, ""},
};
INSTANTIATE_TEST_SUITE_P(Heads, ParseHeadTest, testing::ValuesIn(kHeads),
                         [](const testing::TestParamInfo<HeadCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace sb::server
