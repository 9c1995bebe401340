/*
 * Test clients talk to the server through plain blocking sockets here. ConnectFrom builds both
 * addresses with SocketAddress and returns a descriptor that the caller must close; SendAll writes
 * to it, and Heard gathers the text from which StatusOf takes the status. Nothing is kept between
 * calls but the socket itself, so bytes one Heard has returned are not seen by the next.
 */
#include "tests/server/raw_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

namespace sb::server {

sockaddr_storage SocketAddress(const std::string& ip, int port) {
  sockaddr_storage a{};
  if (ip.find(':') == std::string::npos) {
    auto& v4 = reinterpret_cast<sockaddr_in&>(a);
    v4.sin_family = AF_INET;
    v4.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, ip.c_str(), &v4.sin_addr);
  } else {
    auto& v6 = reinterpret_cast<sockaddr_in6&>(a);
    v6.sin6_family = AF_INET6;
    v6.sin6_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET6, ip.c_str(), &v6.sin6_addr);
  }
  return a;
}

int ConnectFrom(const std::string& source, int port, const std::string& to, int receiveBuffer) {
  // Source port 0 lets the kernel pick a free one. The length below follows the source's family
  // and serves both calls, so both addresses must be of one family.
  sockaddr_storage from = SocketAddress(source, 0), server = SocketAddress(to, port);
  int fd = socket(from.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // Set before connect, because TCP settles its window scaling during the handshake.
  if (fd >= 0 && receiveBuffer > 0) setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
  socklen_t length = from.ss_family == AF_INET ? sizeof(sockaddr_in) : sizeof(sockaddr_in6);
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&from), length) != 0 ||
      connect(fd, reinterpret_cast<sockaddr*>(&server), length) != 0) {
    if (fd >= 0) close(fd);
    return -1;
  }
  return fd;
}

bool SendAll(int fd, const std::string& bytes) {
  // MSG_NOSIGNAL makes a send to a closed connection return an error instead of killing the test
  // with SIGPIPE.
  return send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
}

std::string Heard(int fd, double seconds) {
  using Clock = std::chrono::steady_clock;
  std::string text;
  char buffer[65536];
  Clock::time_point until = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
    pollfd p{fd, POLLIN, 0};
    // Clamped at 0 because a negative timeout would make poll wait forever. At 0 it still picks up
    // bytes that have already come.
    if (poll(&p, 1, static_cast<int>(std::max<long long>(left, 0))) <= 0) return text;
    ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) return text + "closed";
    text.append(buffer, static_cast<size_t>(n));
  }
}

int StatusOf(const std::string& answer) {
  // The prefix is 9 characters and the status the next 3, hence at least 12: "HTTP/1.1 404 Not
  // Found" gives 404, a bare "closed" gives 0.
  return answer.rfind("HTTP/1.1 ", 0) == 0 && answer.size() >= 12 ? std::stoi(answer.substr(9, 3)) : 0;
}

}  // namespace sb::server
