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

TEST(ServiceReadinessTest, TheServerSaysItIsReadyOnceItListens) {
  test::TempFolder temp;
  std::string path = (temp / "notify").string();
  int fd = NotifySocket(path);
  ASSERT_GE(fd, 0) << std::strerror(errno);
  setenv("NOTIFY_SOCKET", path.c_str(), 1);
  ServerProcess server({"--db", (temp / "runs.sqlite").string()}, temp / "server.log");
  bool started = server.Start();
  unsetenv("NOTIFY_SOCKET");
  ASSERT_TRUE(started) << server.Log();
  std::string said = Heard(fd, 10'000);
  close(fd);
  EXPECT_NE(said.find("READY=1"), std::string::npos) << said;
  EXPECT_NE(said.find("listening on port " + std::to_string(server.port())), std::string::npos) << said;
}

TEST(ServiceReadinessTest, AServerThatCannotStartNeverSaysReady) {
  test::TempFolder temp;
  std::string path = (temp / "notify").string();
  int fd = NotifySocket(path);
  ASSERT_GE(fd, 0) << std::strerror(errno);
  setenv("NOTIFY_SOCKET", path.c_str(), 1);
  ServerProcess server({"--db", (temp / "no-such-folder" / "runs.sqlite").string()}, temp / "server.log");
  EXPECT_FALSE(server.Start());
  unsetenv("NOTIFY_SOCKET");
  EXPECT_EQ(Heard(fd, 500), "");
  close(fd);
}

}  // namespace
}  // namespace sb::server
