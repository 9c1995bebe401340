// Clients that hold connections open without finishing a request: however many, the service keeps
// answering its health check within a second, and cuts each of them off at its deadline.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/server/raw_client.h"
#include "tests/server/server_fixture.h"

namespace sb::server {
namespace {

using Clock = std::chrono::steady_clock;

struct Crowd {
  const char* name;
  int connections;
  int addresses;        // spread over this many client addresses
  const char* opening;  // sent at once on each connection
  bool drip;            // then a byte every two seconds
};

class SlowClientTest : public ServerFixture, public testing::WithParamInterface<Crowd> {
 protected:
  void SetUp() override {
    // A thousand connections, both ends in this process.
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
    ServerConfig c;
    c.headSeconds = 3;
    c.bodySeconds = 3;
    StartServer(c);
  }
  void TearDown() override {
    for (int fd : crowd) close(fd);
    ServerFixture::TearDown();
  }
  // The longest a health check took while the crowd was held for `seconds`.
  double SlowestHealthCheck(double seconds) {
    double slowest = 0;
    int dripped = 0;
    for (Clock::time_point start = Clock::now(); Clock::now() - start < std::chrono::duration<double>(seconds);) {
      Clock::time_point t0 = Clock::now();
      httplib::Client probe("127.0.0.1", server->port());
      probe.set_read_timeout(5, 0);
      auto r = probe.Get("/api/health");
      double took = std::chrono::duration<double>(Clock::now() - t0).count();
      slowest = std::max(slowest, r && r->status == 200 ? took : 99.0);
      if (GetParam().drip && (Clock::now() - start) > std::chrono::seconds(2 * (dripped + 1))) {
        ++dripped;
        for (int fd : crowd) (void)send(fd, "x", 1, MSG_NOSIGNAL);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return slowest;
  }
  std::vector<int> crowd;
};

TEST_P(SlowClientTest, NeverDelaysTheHealthCheckAndIsCutOffAtItsDeadline) {
  const Crowd& p = GetParam();
  for (int i = 0; i < p.connections; ++i) {
    // Each address in a network of its own: the crowd is held by the per-address cap only.
    int fd = ConnectFrom("127.1." + std::to_string(i % p.addresses) + ".2", server->port());
    ASSERT_GE(fd, 0) << "connection " << i;
    std::string opening = p.opening;
    if (!opening.empty()) {
      ASSERT_EQ(send(fd, opening.data(), opening.size(), MSG_NOSIGNAL), ssize_t(opening.size()));
    }
    crowd.push_back(fd);
  }
  EXPECT_LT(SlowestHealthCheck(5), 1.0) << "seconds for the slowest health check";
  int cutOff = 0;
  for (int fd : crowd) cutOff += Heard(fd, 0).find("closed") != std::string::npos;
  EXPECT_EQ(cutOff, p.connections) << "every connection closed by the server at its deadline";
}

const Crowd kCrowds[] = {
    {"EightSendingTheirHeadAByteEveryTwoSeconds", 8, 1, "GET /api/top HTTP/1.1\r\n", true},
    {"EightSendingTheirBodyAByteEveryTwoSeconds", 8, 1,
     "POST /api/runs HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nContent-Length: 1000\r\n\r\n{", true},
    {"AThousandIdleFromManyAddresses", 1000, 40, "", false},
};
INSTANTIATE_TEST_SUITE_P(Crowds, SlowClientTest, testing::ValuesIn(kCrowds),
                         [](const testing::TestParamInfo<Crowd>& p) { return std::string(p.param.name); });

TEST_F(ServerFixture, ConnectionsFromOneAddressPastItsCapAreTurnedAwayAtOnce) {
  ServerConfig c;
  c.connectionsPerAddress = 4;
  StartServer(c);
  std::vector<int> held;
  for (int i = 0; i < 6; ++i) held.push_back(ConnectFrom("127.0.1.9", server->port()));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  int turnedAway = 0;
  for (int fd : held) {
    std::string heard = Heard(fd, 0);
    turnedAway += heard.find("429") != std::string::npos && heard.find("Retry-After") != std::string::npos;
    close(fd);
  }
  EXPECT_EQ(turnedAway, 2);
  EXPECT_EQ(Get("/api/health").status, 200) << "another address is still served";
}

}  // namespace
}  // namespace sb::server
