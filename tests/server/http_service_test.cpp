// The HTTP service on its own, against clients that misbehave on purpose: what each abuse costs
// the others (nothing a health check would notice), when the abuser is cut off, and how the
// caps per address, per network and in all share the connection slots and the body budget.
#include "server/http_service.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "server/client_address.h"
#include "tests/server/raw_client.h"

namespace sb::server {
namespace {

using Clock = std::chrono::steady_clock;

// One request from `source` on a fresh connection; the answer's status, or 0 when none came within
// a second.
int Ask(const std::string& source, int port, const std::string& request, const std::string& to = "127.0.0.1") {
  int fd = ConnectFrom(source, port, to);
  if (fd < 0 || !SendAll(fd, request)) {
    if (fd >= 0) close(fd);
    return 0;
  }
  std::string answer = Heard(fd, 1.0);
  close(fd);
  return StatusOf(answer);
}

std::string Get(const std::string& path) { return "GET " + path + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"; }
std::string PostHead(size_t length) {
  return "POST /echo HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(length) +
         "\r\n\r\n";
}

class HttpServiceTest : public testing::Test {
 protected:
  void Start(HttpLimits limits, const std::string& host = "127.0.0.1") {
    service = std::make_unique<HttpService>(limits);
    service->Route("GET", "/small", [](const HttpRequest&, HttpResponse& r) { r.SetContent("ok", "text/plain"); });
    // Bigger than any socket's buffers: a client that does not read it leaves it half written.
    service->Route("GET", "/big", [](const HttpRequest&, HttpResponse& r) { r.SetContent(std::string(8 << 20, 'x'), "text/plain"); });
    service->Route("GET", "/who", [](const HttpRequest& q, HttpResponse& r) { r.SetContent(q.remoteAddr + " " + q.limitKey, "text/plain"); });
    service->Route("POST", "/echo", [](const HttpRequest& q, HttpResponse& r) { r.SetContent(q.body, "text/plain"); });
    std::string error;
    ASSERT_TRUE(service->Bind(host, 0, error)) << error;
    service->Start();
    port = service->port();
  }
  void TearDown() override {
    for (int fd : held) close(fd);
    if (service) service->Stop();
  }
  int Hold(const std::string& source, int receiveBuffer = 0) {
    int fd = ConnectFrom(source, port, "127.0.0.1", receiveBuffer);
    EXPECT_GE(fd, 0) << "from " << source;
    held.push_back(fd);
    return fd;
  }

  std::unique_ptr<HttpService> service;
  int port = 0;
  std::vector<int> held;
};

HttpLimits Small() {
  HttpLimits l;
  l.threads = 2;
  l.maxBodyBytes = 64 * 1024;
  l.headSeconds = 2;
  l.bodySeconds = 30;  // only the rate below cuts a trickle off early
  l.writeSeconds = 2;
  return l;
}

// Each abuse runs from 127.0.3.x while another client asks for a small answer; the service must
// give it at once, and in time cut the abusers off with what they were told.
struct Abuse {
  const char* name;
  int connections, addresses;
  std::function<std::string()> request;  // sent on each abusing connection
  int receiveBuffer;        // the abuser's window (0: the system's)
  const char* cutOffWith;   // what the abuser hears before the service hangs up ("" for nothing)
  double cutOffWithin;      // seconds
  bool trickle;             // a byte a second after the request
  double quietSeconds;      // the abuser neither sends nor reads this long before listening
};

class AbuseTest : public HttpServiceTest, public testing::WithParamInterface<Abuse> {};

TEST_P(AbuseTest, CostsOtherClientsNothingAndIsCutOff) {
  const Abuse& a = GetParam();
  HttpLimits limits = Small();
  limits.maxBufferedBytes = 3 * limits.maxBodyBytes;  // what a handful of announced bodies would take whole
  Start(limits);
  for (int i = 0; i < a.connections; ++i) {
    int fd = Hold("127.0.3." + std::to_string(1 + i % a.addresses), a.receiveBuffer);
    ASSERT_TRUE(SendAll(fd, a.request())) << "connection " << i;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(Ask("127.0.0.1", port, Get("/small")), 200) << "a health check while the abuse goes on";
  EXPECT_EQ(Ask("127.0.0.2", port, PostHead(5) + "hello"), 200) << "a small submission while the abuse goes on";
  Clock::time_point start = Clock::now();
  for (int i = 0; a.trickle && i < 4; ++i) {
    for (int fd : held) (void)send(fd, "x", 1, MSG_NOSIGNAL);
    std::this_thread::sleep_for(std::chrono::seconds(1));
  }
  std::this_thread::sleep_for(std::chrono::duration<double>(a.quietSeconds));
  int cutOff = 0;
  for (int fd : held) {
    double left = a.cutOffWithin - std::chrono::duration<double>(Clock::now() - start).count();
    std::string heard = Heard(fd, std::max(left, 0.1));
    cutOff += heard.find("closed") != std::string::npos && heard.find(a.cutOffWith) != std::string::npos;
  }
  EXPECT_EQ(cutOff, a.connections) << "abusing connections cut off";
}

const Abuse kAbuses[] = {
    // Each asks for an answer far bigger than its window and never reads: the answer waits in the
    // service, not in a request thread, and the connection goes at the write deadline.
    {"NeverReadingTheirAnswers", 8, 1, [] { return "GET /big HTTP/1.1\r\nHost: x\r\n\r\n"; }, 4096, "", 4, false, 2.5},
    // Announcing bodies of the largest size and sending nothing holds no room in the budget.
    {"AnnouncingLargeBodiesAndSendingNothing", 53, 2, [] { return PostHead(64 * 1024); }, 0, "408", 4, false, 0},
    {"TricklingTheirBodies", 8, 1, [] { return PostHead(60000) + "{"; }, 0, "408", 6, true, 0},
};
INSTANTIATE_TEST_SUITE_P(Abuses, AbuseTest, testing::ValuesIn(kAbuses),
                         [](const testing::TestParamInfo<Abuse>& p) { return std::string(p.param.name); });

// Bodies sent in part and held there: each address may hold twice the largest body, all of them
// together the whole budget; past either the body that would cross it is refused.
struct Budget {
  const char* name;
  std::vector<const char*> senders;  // one connection each, sending all but the last byte of a largest body
  const char* refusedAnswer;         // what the last of them hears
};

class BodyBudgetTest : public HttpServiceTest, public testing::WithParamInterface<Budget> {};

TEST_P(BodyBudgetTest, RefusesTheBodyThatWouldPassItsShare) {
  HttpLimits limits = Small();
  limits.maxBufferedBytes = 4 * limits.maxBodyBytes;
  Start(limits);
  const std::vector<const char*>& senders = GetParam().senders;
  std::vector<int> fds;
  for (const char* source : senders) {
    int fd = Hold(source);
    ASSERT_TRUE(SendAll(fd, PostHead(limits.maxBodyBytes) + std::string(limits.maxBodyBytes - 1, 'x')));
    fds.push_back(fd);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  for (size_t i = 0; i + 1 < fds.size(); ++i) EXPECT_EQ(Heard(fds[i], 0.2), "") << "held: " << senders[i];
  std::string refused = Heard(fds.back(), 1.0);
  EXPECT_EQ(refused.substr(0, 12), std::string("HTTP/1.1 ") + GetParam().refusedAnswer) << refused;
  EXPECT_NE(refused.find("Retry-After"), std::string::npos) << refused;
  // A body finished on a held connection is answered: the room it held was its own.
  ASSERT_TRUE(SendAll(fds[0], "x"));
  EXPECT_EQ(Heard(fds[0], 1.0).substr(0, 12), "HTTP/1.1 200");
}

const Budget kBudgets[] = {
    {"AThirdBodyFromOneAddress", {"127.0.6.1", "127.0.6.1", "127.0.6.1"}, "429"},
    {"AFifthBodyInAll", {"127.0.6.1", "127.0.6.2", "127.0.6.3", "127.0.6.4", "127.0.6.5"}, "503"},
};
INSTANTIATE_TEST_SUITE_P(Budgets, BodyBudgetTest, testing::ValuesIn(kBudgets),
                         [](const testing::TestParamInfo<Budget>& p) { return std::string(p.param.name); });

// Slots: 8 in all, 4 per address, 6 per network.
struct Slots {
  const char* name;
  std::vector<const char*> holders;  // connections held open, in order, saying nothing
  bool holdersSendAHead;             // a head without its end: still head-phase
  bool holdersSendABody;             // a body on its way: never pushed out
  const char* newcomer;
  int newcomerStatus;  // what the newcomer hears: a refusal on arrival, or its request's answer
  int holdersCutOff;   // held connections the service closed to make room
};

class ConnectionSlotsTest : public HttpServiceTest, public testing::WithParamInterface<Slots> {};

TEST_P(ConnectionSlotsTest, AreSharedBetweenAddressesAndNetworks) {
  const Slots& s = GetParam();
  HttpLimits limits = Small();
  limits.maxConnections = 8;
  limits.perAddress = 4;
  limits.perNetwork = 6;
  limits.headSeconds = 10;
  Start(limits);
  for (const char* source : s.holders) {
    int fd = Hold(source);
    if (s.holdersSendAHead) SendAll(fd, "GET /small HTTP/1.1\r\n");
    if (s.holdersSendABody) SendAll(fd, PostHead(1000) + "{");
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  int fd = ConnectFrom(s.newcomer, port);
  ASSERT_GE(fd, 0);
  // A refusal comes before the newcomer says anything; a request sent after it would only reset
  // the connection and could lose it.
  std::string answer = Heard(fd, 0.3);
  if (answer.empty() && SendAll(fd, Get("/small"))) answer = Heard(fd, 1.0);
  close(fd);
  EXPECT_EQ(StatusOf(answer), s.newcomerStatus) << answer;
  int cutOff = 0;
  for (size_t i = 0; i < held.size(); ++i) {
    std::string heard = Heard(held[i], 0.05);
    bool closed = heard.find("closed") != std::string::npos;
    cutOff += closed;
    // The one pushed out is the one that waited longest.
    if (closed && s.holdersCutOff == 1) {
      EXPECT_EQ(i, 0u) << "pushed out";
    }
  }
  EXPECT_EQ(cutOff, s.holdersCutOff);
}

const Slots kSlots[] = {
    {"AFifthFromOneAddress", {"127.0.7.1", "127.0.7.1", "127.0.7.1", "127.0.7.1"}, false, false, "127.0.7.1", 429, 0},
    {"ASeventhFromOneNetwork",
     {"127.0.7.1", "127.0.7.2", "127.0.7.3", "127.0.7.4", "127.0.7.5", "127.0.7.6"}, false, false, "127.0.7.200", 429, 0},
    {"AnotherNetworkWhenFullOfIdleOnes",
     {"127.0.8.1", "127.0.9.1", "127.0.10.1", "127.0.11.1", "127.0.12.1", "127.0.13.1", "127.0.14.1", "127.0.15.1"}, false,
     false, "127.0.16.1", 200, 1},
    {"AnotherNetworkWhenFullOfHeadsOnTheirWay",
     {"127.0.8.1", "127.0.9.1", "127.0.10.1", "127.0.11.1", "127.0.12.1", "127.0.13.1", "127.0.14.1", "127.0.15.1"}, true,
     false, "127.0.16.1", 200, 1},
    {"AnotherNetworkWhenFullOfBodiesOnTheirWay",
     {"127.0.8.1", "127.0.9.1", "127.0.10.1", "127.0.11.1", "127.0.12.1", "127.0.13.1", "127.0.14.1", "127.0.15.1"}, false,
     true, "127.0.16.1", 503, 0},
};
INSTANTIATE_TEST_SUITE_P(Slots, ConnectionSlotsTest, testing::ValuesIn(kSlots),
                         [](const testing::TestParamInfo<Slots>& p) { return std::string(p.param.name); });

// Listening on "::", the service takes IPv6 and IPv4 clients alike and counts each by its own kind.
TEST_F(HttpServiceTest, ListeningOnIpv6TakesBothKindsOfClient) {
  Start(Small(), "::");
  struct Client {
    const char* source;
    const char* to;
    const char* seen;  // remote address and what limits count by
  };
  for (Client c : {Client{"::1", "::1", "::1 ::/64"}, Client{"127.0.0.2", "127.0.0.1", "127.0.0.2 127.0.0.2"},
                   Client{"127.0.0.3", "127.0.0.1", "127.0.0.3 127.0.0.3"}}) {
    int fd = ConnectFrom(c.source, port, c.to);
    ASSERT_GE(fd, 0) << c.source;
    ASSERT_TRUE(SendAll(fd, Get("/who")));
    std::string answer = Heard(fd, 1.0);
    close(fd);
    EXPECT_EQ(answer.substr(0, 12), "HTTP/1.1 200") << c.source;
    EXPECT_EQ(answer.substr(answer.size() - std::strlen(c.seen) - 6, std::strlen(c.seen)), c.seen) << answer;
  }
}

struct Peer {
  const char* name;
  const char* ip;
  bool mapped;  // an IPv4 client on an IPv6 socket
  const char* address;
  const char* network;
  const char* limitKey;
};

class ClientAddressTest : public testing::TestWithParam<Peer> {};

TEST_P(ClientAddressTest, NamesTheAddressItsNetworkAndWhatLimitsCount) {
  const Peer& p = GetParam();
  sockaddr_storage peer = SocketAddress(p.mapped ? std::string("::ffff:") + p.ip : p.ip, 1);
  ClientAddress c = ClientAddressOf(peer);
  EXPECT_EQ(c.address, p.address);
  EXPECT_EQ(c.network, p.network);
  EXPECT_EQ(c.limitKey, p.limitKey);
}

const Peer kPeers[] = {
    {"Ipv4", "192.0.2.77", false, "192.0.2.77", "192.0.2.0/24", "192.0.2.77"},
    {"Ipv4OnAnIpv6Socket", "192.0.2.77", true, "192.0.2.77", "192.0.2.0/24", "192.0.2.77"},
    {"Ipv6", "2001:db8:1:2:3:4:5:6", false, "2001:db8:1:2:3:4:5:6", "2001:db8:1:2::/64", "2001:db8:1:2::/64"},
    {"Ipv6Loopback", "::1", false, "::1", "::/64", "::/64"},
};
INSTANTIATE_TEST_SUITE_P(Peers, ClientAddressTest, testing::ValuesIn(kPeers),
                         [](const testing::TestParamInfo<Peer>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace sb::server
