// Under systemd (Type=notify) the service counts as started when the server says so: it must say
// it once it listens and its store has answered, naming the port, and only then.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/engine/temp_folder.h"
#include "tests/server/server_process.h"

namespace sb::server {
namespace {

// A datagram socket where systemd would listen for the service's word.
int NotifySocket(const std::string& path) {
  int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
  if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

std::string Heard(int fd, int milliseconds) {
  pollfd p{fd, POLLIN, 0};
  if (poll(&p, 1, milliseconds) != 1) return "";
  char buffer[512];
  ssize_t n = recv(fd, buffer, sizeof buffer, 0);
  return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : "";
}

class ServiceReadinessTest : public testing::Test {
 protected:
  void SetUp() override {
    notify = NotifySocket((temp / "notify").string());
    ASSERT_GE(notify, 0) << std::strerror(errno);
  }
  void TearDown() override { close(notify); }
  // Started as systemd starts it: NOTIFY_SOCKET names where to say it is ready.
  bool Start(ServerProcess& server) {
    setenv("NOTIFY_SOCKET", (temp / "notify").c_str(), 1);
    bool started = server.Start();
    unsetenv("NOTIFY_SOCKET");
    return started;
  }
  test::TempFolder temp;
  int notify = -1;
};

TEST_F(ServiceReadinessTest, TheServerSaysItIsReadyOnceItListens) {
  ServerProcess server({"--db", (temp / "runs.sqlite").string()}, temp / "server.log");
  ASSERT_TRUE(Start(server)) << server.Log();
  std::string said = Heard(notify, 10'000);
  EXPECT_NE(said.find("READY=1"), std::string::npos) << said;
  EXPECT_NE(said.find("listening on port " + std::to_string(server.port())), std::string::npos) << said;
}

TEST_F(ServiceReadinessTest, AServerThatCannotStartNeverSaysReady) {
  ServerProcess server({"--db", (temp / "no-such-folder" / "runs.sqlite").string()}, temp / "server.log");
  EXPECT_FALSE(Start(server));
  EXPECT_EQ(Heard(notify, 500), "");
}

}  // namespace
}  // namespace sb::server
