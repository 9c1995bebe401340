// Request heads as the service reads them: what it takes, and what it turns away with which status.
#include "server/http_message.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace sb::server {
namespace {

using namespace std::string_view_literals;

// Runs two tables of literals through ParseHead and IsJsonMediaType, with no socket or server, so
// each row is an independent case. A row of the first table goes to ParseHeadTest, which compares
// the status first and looks into the parsed request just for heads that are taken. A row of the
// second is a single yes or no. To cover another rule, add a row: the instantiation below each
// table turns it into a test of its own.
struct HeadCase {
  const char* name;
  std::string_view head;  // a literal with "sv" where it holds a NUL
  // Compared with the parser's status even when 0, so a taken head must report 0, not 200.
  int refusal;  // 0: taken
  // This field and the two after it are compared for taken heads alone; the "" and true in refused
  // rows assert nothing.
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
  // The status check above lets the test go on after a mismatch, so this one has to stop it before
  // an absent request is dereferenced.
  ASSERT_TRUE(p.request);
  EXPECT_EQ(p.request->path, c.path);
  EXPECT_EQ(p.request->keepAlive, c.keepAlive);
  // For "Zo%C3%AB+O%27Neil", %C3%AB gives the two UTF-8 bytes of one letter, + a space and %27 an
  // apostrophe. Rows without a query expect "", so a missing parameter must read as empty.
  EXPECT_EQ(p.request->GetParamValue("player"), c.player);
}

// Near pairs mark the borders: a tab passes inside a value but not before the colon, and 1.0 may
// omit the Host that 1.1 must give exactly once. Repeated lengths are refused even when equal, and
// the lower-case second name shows that case does not hide the repeat. In a new row, a \x escape
// swallows all hex digits that follow it, so split the literal there.
const HeadCase kHeads[] = {
    {"Http11KeepsAlive", "GET /api/top HTTP/1.1\r\nHost: x\r\n\r\n", 0, "/api/top", true, ""},
    {"Http11AskedToClose", "GET /api/top HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", 0, "/api/top", false, ""},
    {"Http10Closes", "GET /api/top HTTP/1.0\r\n\r\n", 0, "/api/top", false, ""},
    {"Http10AskedToKeepAlive", "GET / HTTP/1.0\r\nConnection: Keep-Alive\r\n\r\n", 0, "/", true, ""},
    {"QueryDecoded", "GET /api/rank?player=Zo%C3%AB+O%27Neil&x HTTP/1.1\r\nHost: x\r\n\r\n", 0, "/api/rank", true,
     "Zo\u00EB O'Neil"},
    {"QueryWithABrokenEscape", "GET /api/rank?player=%E HTTP/1.1\r\nHost: x\r\n\r\n", 400, "", true, ""},
    {"Chunked", "POST /api/runs HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n", 411, "", true, ""},
    {"LengthNotANumber", "POST /api/runs HTTP/1.1\r\nHost: x\r\nContent-Length: 12x\r\n\r\n", 400, "", true, ""},
    {"LengthWithASign", "POST /api/runs HTTP/1.1\r\nHost: x\r\nContent-Length: +12\r\n\r\n", 400, "", true, ""},
    {"LengthAsAList", "POST /api/runs HTTP/1.1\r\nHost: x\r\nContent-Length: 12, 12\r\n\r\n", 400, "", true, ""},
    {"TwoLengthsThatDisagree", "POST /api/runs HTTP/1.1\r\nHost: x\r\nContent-Length: 12\r\nContent-Length: 40\r\n\r\n",
     400, "", true, ""},
    {"TwoLengthsThatAgree", "POST /api/runs HTTP/1.1\r\nHost: x\r\nContent-Length: 12\r\ncontent-length: 12\r\n\r\n",
     400, "", true, ""},
    {"SpaceBeforeTheColon", "POST /api/runs HTTP/1.1\r\nHost: x\r\nContent-Length : 12\r\n\r\n", 400, "", true, ""},
    {"TabBeforeTheColon", "GET / HTTP/1.1\r\nHost\t: x\r\n\r\n", 400, "", true, ""},
    {"FoldedLine", "GET / HTTP/1.1\r\nHost: x\r\nX-Note: one\r\n two\r\n\r\n", 400, "", true, ""},
    {"NulInAValue", "GET / HTTP/1.1\r\nHost: x\r\nX-Note: a\0b\r\n\r\n"sv, 400, "", true, ""},
    {"BareLineFeedInAValue", "GET / HTTP/1.1\r\nHost: x\r\nX-Note: a\nContent-Length: 5\r\n\r\n", 400, "", true, ""},
    {"ControlInAName", "GET / HTTP/1.1\r\nHost: x\r\nX\x01Note: a\r\n\r\n", 400, "", true, ""},
    {"DeleteInAValue", "GET / HTTP/1.1\r\nHost: x\r\nX-Note: a\x7F\r\n\r\n", 400, "", true, ""},
    {"TabInAValueIsText", "GET / HTTP/1.1\r\nHost: x\r\nX-Note: a\tb\r\n\r\n", 0, "/", true, ""},
    {"Http11WithoutHost", "GET /api/top HTTP/1.1\r\n\r\n", 400, "", true, ""},
    {"TwoHosts", "GET /api/top HTTP/1.1\r\nHost: x\r\nHost: y\r\n\r\n", 400, "", true, ""},
    {"SpaceInThePath", "GET /api/top x HTTP/1.1\r\nHost: x\r\n\r\n", 400, "", true, ""},
    {"ControlInThePath", "GET /api/\x01top HTTP/1.1\r\nHost: x\r\n\r\n", 400, "", true, ""},
    {"AnotherProtocol", "GET / HTTP/2.0\r\n\r\n", 505, "", true, ""},
    {"NoVersion", "GET /\r\n\r\n", 400, "", true, ""},
    {"PathNotAbsolute", "GET api HTTP/1.1\r\nHost: x\r\n\r\n", 400, "", true, ""},
    {"HeaderWithoutAName", "GET / HTTP/1.1\r\nHost: x\r\n: x\r\n\r\n", 400, "", true, ""},
};
// GoogleTest needs these names unique within the table and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Heads, ParseHeadTest, testing::ValuesIn(kHeads),
                         [](const testing::TestParamInfo<HeadCase>& p) { return std::string(p.param.name); });

struct MediaTypeCase {
  const char* name;
  const char* contentType;
  bool json;
};

class JsonMediaTypeTest : public testing::TestWithParam<MediaTypeCase> {};

TEST_P(JsonMediaTypeTest, TakesOnlyJsonInUtf8) { EXPECT_EQ(IsJsonMediaType(GetParam().contentType), GetParam().json); }

// Case and quotes around the charset do not matter, but a lone UTF-8 charset is the one parameter
// accepted: adding x=y to it turns the answer to false.
const MediaTypeCase kMediaTypes[] = {
    {"Json", "application/json", true},
    {"JsonInCapitals", "Application/JSON", true},
    {"WithUtf8", "application/json; charset=utf-8", true},
    {"WithQuotedUtf8", "application/json;charset=\"UTF-8\"", true},
    {"LongerSubtype", "application/jsonfoo", false},
    {"SubtypeWithASuffix", "application/json-seq", false},
    {"AnotherCharset", "application/json; charset=latin1", false},
    {"AnotherParameter", "application/json; boundary=x", false},
    {"TwoParameters", "application/json; charset=utf-8; x=y", false},
    {"Text", "text/plain", false},
    {"None", "", false},
};
// A row's full name reads MediaTypes/JsonMediaTypeTest.TakesOnlyJsonInUtf8/WithUtf8, which is what
// a test filter matches.
INSTANTIATE_TEST_SUITE_P(MediaTypes, JsonMediaTypeTest, testing::ValuesIn(kMediaTypes),
                         [](const testing::TestParamInfo<MediaTypeCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace sb::server
