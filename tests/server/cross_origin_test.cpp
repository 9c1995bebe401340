// A page served from another origin reaches the API only where the operator allows its origin:
// the browser's preflight is answered, and every answer (refusals too, so the page can tell a
// refused run from a lost connection) names the origin. Others get answers that name none.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include <unistd.h>

#include "server/server_config.h"
#include "tests/server/raw_client.h"
#include "tests/server/server_fixture.h"

namespace sb::server {
namespace {

// Checks which answers carry Access-Control-Allow-Origin, by starting a server with a list of
// allowed origins and sending it requests that name one. Ordinary requests go through the HTTP
// client. Refusals made while a body is still awaited need a raw socket, which can announce a body
// and never send it. The last cases start no server and check which values the --allow-origin flag
// accepts into that list. This origin is the allowed page throughout.
constexpr const char* kPage = "http://localhost:8080";

struct OriginCase {
  const char* name;
  std::vector<std::string> allowed;
  const char* method;
  const char* path;
  const char* origin;
  int status;
  const char* allowOrigin;  // the answer's Access-Control-Allow-Origin, "" for none
};

void PrintTo(const OriginCase& c, std::ostream* out) { *out << c.name; }

// A foreign origin is not refused: its read still gets 200, and the missing header is what makes
// the browser withhold the answer from the page. The port counts, so localhost:8081 is not
// localhost:8080. A preflight gets 405 while the list is empty, but 204 once it has an entry, even
// for an origin that is not on it.
const OriginCase kCases[] = {
    {"NoOriginAllowedByDefault", {}, "OPTIONS", "/api/runs", kPage, 405, ""},
    {"NoOriginNamedInAReadByDefault", {}, "GET", "/api/top", kPage, 200, ""},
    {"ThePagesPreflightIsAnswered", {kPage}, "OPTIONS", "/api/runs", kPage, 204, kPage},
    {"ThePagesStatusPreflightIsAnswered", {kPage}, "OPTIONS", "/api/runs/abc", kPage, 204, kPage},
    {"AnotherPagesPreflightNamesNoOrigin", {kPage}, "OPTIONS", "/api/runs", "http://evil.example", 204, ""},
    {"ThePagesReadNamesIt", {"https://other.example", kPage}, "GET", "/api/top", kPage, 200, kPage},
    {"ThePagesRefusalNamesIt", {kPage}, "POST", "/api/runs", kPage, 415, kPage},
    {"AnotherPagesReadNamesNoOrigin", {kPage}, "GET", "/api/top", "http://localhost:8081", 200, ""},
};

class CrossOriginTest : public ServerFixture, public testing::WithParamInterface<OriginCase> {};

TEST_P(CrossOriginTest, AnswersNameOnlyAllowedOrigins) {
  const OriginCase& c = GetParam();
  ServerConfig config;
  config.allowOrigins = c.allowed;
  StartServer(config);
  httplib::Headers headers{{"Origin", c.origin}, {"Access-Control-Request-Method", "POST"}};
  std::string method = c.method;
  // The POST is sent as text/plain on purpose: it brings about the 415 whose headers the refusal
  // row looks at.
  httplib::Result r = method == "OPTIONS" ? client->Options(c.path, headers)
                      : method == "GET"   ? client->Get(c.path, headers)
                                          : client->Post(c.path, headers, "{}", "text/plain");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, c.status) << r->body;
  // A missing header reads as an empty string, so a row with "" proves that no origin was named.
  EXPECT_EQ(r->get_header_value("Access-Control-Allow-Origin"), c.allowOrigin);
  // The 405 given when no origin is allowed is no preflight answer and has no such headers to
  // check.
  if (method == "OPTIONS" && r->status == 204) {
    EXPECT_NE(r->get_header_value("Access-Control-Allow-Methods").find("POST"), std::string::npos);
    EXPECT_EQ(r->get_header_value("Access-Control-Allow-Headers"), "Content-Type");
  }
}

INSTANTIATE_TEST_SUITE_P(Origins, CrossOriginTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<OriginCase>& p) { return std::string(p.param.name); });

// The service's own refusals of a request whose head it read name the page as the handlers' do.
struct LimitCase {
  const char* name;
  size_t contentLength;  // announced; none of it is sent
  int status;
};

void PrintTo(const LimitCase& c, std::ostream* out) { *out << c.name; }

// The first length is over the 4096 cap set below, so it is refused on the announcement alone. The
// second fits under the cap, so the server waits for the body until its 0.3 s run out.
const LimitCase kLimits[] = {
    {"ABodyTooLarge", 999'999, 413},
    {"ABodyThatNeverComes", 100, 408},
};

class OwnRefusalOriginTest : public ServerFixture, public testing::WithParamInterface<LimitCase> {};

TEST_P(OwnRefusalOriginTest, NamesThePage) {
  ServerConfig config;
  config.allowOrigins = {kPage};
  config.maxBodyBytes = 4096;
  config.bodySeconds = 0.3;
  StartServer(config);
  int fd = ConnectFrom("127.0.0.1", server->port());
  ASSERT_GE(fd, 0);
  // The empty line ends the head, so the server has read the Origin by the time it refuses;
  // nothing follows it.
  SendAll(fd, "POST /api/runs HTTP/1.1\r\nHost: x\r\nOrigin: " + std::string(kPage) +
                  "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(GetParam().contentLength) +
                  "\r\n\r\n");
  // The 3.0 leaves ample room for the 0.3 s body limit to pass and the 408 to arrive.
  std::string answer = Heard(fd, 3.0);
  close(fd);
  EXPECT_EQ(StatusOf(answer), GetParam().status) << answer;
  // The line end is part of the search, so that a longer value merely starting with the page's
  // origin does not match.
  EXPECT_NE(answer.find("Access-Control-Allow-Origin: " + std::string(kPage) + "\r\n"), std::string::npos) << answer;
}

INSTANTIATE_TEST_SUITE_P(Limits, OwnRefusalOriginTest, testing::ValuesIn(kLimits),
                         [](const testing::TestParamInfo<LimitCase>& p) { return std::string(p.param.name); });

struct FlagCase {
  const char* name;
  const char* value;
  bool taken;
};

void PrintTo(const FlagCase& c, std::ostream* out) { *out << c.name; }

// An origin is a scheme and a host with an optional port, and nothing more. A path or a
// comma-joined list could never equal the header a browser sends.
const FlagCase kFlags[] = {
    {"HttpsWithAHost", "https://play.example.org", true},
    {"HttpWithAPort", "http://localhost:8080", true},
    {"APath", "https://play.example.org/game", false},
    {"NoScheme", "play.example.org", false},
    {"AnotherScheme", "ftp://play.example.org", false},
    {"NoHost", "https://", false},
    {"AList", "https://a.example,https://b.example", false},
    {"AWildcard", "*", false},
};

class AllowOriginFlagTest : public testing::TestWithParam<FlagCase> {};

TEST_P(AllowOriginFlagTest, TakesOnlyAnOrigin) {
  // The second value is a good one, so a refusal can come only from the first. When both are
  // taken, the repeated flag must add to the list in order, not replace it.
  ConfigParse parsed = ParseServerConfig({"--allow-origin", GetParam().value, "--allow-origin", kPage});
  ASSERT_EQ(parsed.config.has_value(), GetParam().taken) << parsed.error;
  if (parsed.config) {
    EXPECT_EQ(parsed.config->allowOrigins, (std::vector<std::string>{GetParam().value, kPage}));
  }
}

INSTANTIATE_TEST_SUITE_P(Values, AllowOriginFlagTest, testing::ValuesIn(kFlags),
                         [](const testing::TestParamInfo<FlagCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace sb::server
