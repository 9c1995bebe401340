#include "tools/attack_crowd.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace sb::tools {

namespace {

using Clock = std::chrono::steady_clock;

// A window this small fills with the first answer a client does not read.
constexpr int kSmallWindow = 4096;

}  // namespace

AttackCrowd::AttackCrowd(int port, CrowdPlan plan) : port_(port), plan_(std::move(plan)) {
  thread_ = std::thread([this] { Run(); });
}

AttackCrowd::~AttackCrowd() { Stop(); }

void AttackCrowd::Stop() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
}

int AttackCrowd::Open(const std::string& address) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (!plan_.reads) setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &kSmallWindow, sizeof kSmallWindow);
  sockaddr_in from{}, to{};
  from.sin_family = to.sin_family = AF_INET;
  inet_pton(AF_INET, address.c_str(), &from.sin_addr);
  inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
  to.sin_port = htons(static_cast<uint16_t>(port_));
  if (bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
      connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
    close(fd);
    return -1;
  }
  if (!plan_.opening.empty()) {
    (void)send(fd, plan_.opening.data(), plan_.opening.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    ++sent_;
  }
  return fd;
}

void AttackCrowd::Run() {
  struct Held {
    int fd;
    const std::string* address;
  };
  std::vector<Held> held;
  for (const std::string& a : plan_.addresses)
    for (int i = 0; i < plan_.perAddress; ++i) held.push_back({-1, &a});
  Clock::time_point nextDrip = Clock::now();
  std::vector<pollfd> polls(held.size());
  char scratch[65536];
  while (!stop_) {
    for (Held& h : held)
      if (h.fd < 0) h.fd = Open(*h.address);
    for (size_t i = 0; i < held.size(); ++i)
      polls[i] = {held[i].fd, static_cast<short>(plan_.reads ? POLLIN : POLLRDHUP), 0};
    poll(polls.data(), polls.size(), 100);
    for (size_t i = 0; i < held.size(); ++i) {
      Held& h = held[i];
      short r = polls[i].revents;
      if (h.fd < 0 || r == 0) continue;
      bool gone = (r & (POLLERR | POLLHUP | POLLRDHUP)) != 0;
      if (!gone && plan_.reads) {
        ssize_t n = recv(h.fd, scratch, sizeof scratch, MSG_DONTWAIT);
        gone = n == 0 || (n < 0 && errno != EAGAIN);
        if (n > 0 && plan_.sendAgain) {
          (void)send(h.fd, plan_.opening.data(), plan_.opening.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
          ++sent_;
        }
      }
      if (gone) {
        close(h.fd);
        h.fd = -1;
        ++cutOff_;
      }
    }
    if (plan_.dripSeconds > 0 && Clock::now() >= nextDrip) {
      nextDrip = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(plan_.dripSeconds));
      for (Held& h : held)
        if (h.fd >= 0) (void)send(h.fd, "x", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
    }
  }
  for (Held& h : held)
    if (h.fd >= 0) close(h.fd);
}

}  // namespace sb::tools
