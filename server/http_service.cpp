/*
 * Serves HTTP with one front thread and a pool of workers. The front thread accepts clients, reads
 * each request whole through epoll and queues it as a job; a worker runs the handler, writes the
 * answer and hands the descriptor back through returned_, waking the front thread with an eventfd.
 * While it runs, the connection table, the counts per address and the reserved bytes belong to the
 * front thread and need no lock, whereas mutex_ guards jobs_, returned_ and stopping_. Routes and
 * the bound socket must be in place before Start.
 */
#include "server/http_service.h"

#include <arpa/inet.h>
#include <algorithm>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace sb::server {

namespace {

// Deadlines are checked at this pace, so a slow client can outlast its limit by about this much.
constexpr auto kSweepEvery = std::chrono::milliseconds(100);
// Time given to a refused client to read its answer before the connection is dropped.
constexpr auto kDrainFor = std::chrono::seconds(1);
// The longest wait that a running accept loop can stand once descriptors run out.
constexpr auto kPauseOnNoDescriptors = std::chrono::milliseconds(100);

std::string AddressOf(const sockaddr_storage& addr) {
  // The "?" stays when the family is neither IPv4 nor IPv6.
  char text[INET6_ADDRSTRLEN] = "?";
  if (addr.ss_family == AF_INET)
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(addr).sin_addr, text, sizeof text);
  else if (addr.ss_family == AF_INET6)
    inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6&>(addr).sin6_addr, text, sizeof text);
  return text;
}

// Small answers to a socket whose buffer is empty: one try, never a wait.
void SendNow(int fd, const std::string& bytes) { (void)send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT); }

// The cast turns fractional seconds into clock ticks, so a limit of 0.5 means 500 ms.
std::chrono::steady_clock::duration Seconds(double s) {
  return std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(s));
}

}  // namespace

HttpService::HttpService(HttpLimits limits) : limits_(limits) {
  errorBody_ = [](HttpResponse& res, const std::string& why) { res.set_content(why + "\n", "text/plain"); };
}

HttpService::~HttpService() {
  Stop();
  if (listenFd_ >= 0) close(listenFd_);
}

void HttpService::Route(const std::string& method, const std::string& pattern, Handler handler) {
  bool prefix = !pattern.empty() && pattern.back() == '*';
  routes_.push_back({method, prefix ? pattern.substr(0, pattern.size() - 1) : pattern, prefix, std::move(handler)});
}

bool HttpService::Bind(const std::string& host, int port, std::string& error) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  if (int rc = getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found); rc != 0) {
    error = gai_strerror(rc);
    return false;
  }
  std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> list(found, &freeaddrinfo);
  // Only the first address found is tried. Non-blocking mode is needed because Accept loops until
  // the queue is empty.
  int fd = socket(found->ai_family, found->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, found->ai_protocol);
  int yes = 1;
  // Address reuse lets a restart bind while old connections linger; never SO_REUSEPORT, which
  // would let a second server share the port (and split the traffic) instead of failing.
  if (fd < 0 || setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes) != 0 ||
      bind(fd, found->ai_addr, found->ai_addrlen) != 0 || listen(fd, SOMAXCONN) != 0) {
    // errno is read before close, which may change it.
    error = std::strerror(errno);
    if (fd >= 0) close(fd);
    return false;
  }
  sockaddr_storage bound{};
  socklen_t length = sizeof bound;
  // The port is read back from the socket, so asking for port 0 leaves the one the system picked
  // in port_.
  getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length);
  port_ = ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6&>(bound).sin6_port
                                            : reinterpret_cast<sockaddr_in&>(bound).sin_port);
  listenFd_ = fd;
  return true;
}

// The descriptors are created and watched before any thread that uses them starts.
void HttpService::Start() {
  epollFd_ = epoll_create1(EPOLL_CLOEXEC);
  wakeFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  Watch(listenFd_, true);
  Watch(wakeFd_, true);
  nextSweep_ = Clock::now() + kSweepEvery;
  for (size_t i = 0; i < limits_.threads; ++i) workers_.emplace_back([this] { WorkerLoop(); });
  front_ = std::thread([this] { FrontLoop(); });
}

// The order matters: set the flag, wake both kinds of thread, join them, and only then close
// descriptors, because a worker still writes to its client and to wakeFd_ until it ends. Jobs
// already queued are finished first. A second call returns at once, and the checks on the
// descriptors cover a service that was never started.
void HttpService::Stop() {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    stopping_ = true;
  }
  work_.notify_all();
  if (wakeFd_ >= 0) {
    uint64_t one = 1;
    (void)write(wakeFd_, &one, sizeof one);
  }
  if (front_.joinable()) front_.join();
  for (std::thread& t : workers_) t.join();
  workers_.clear();
  for (auto& [fd, c] : connections_) close(fd);
  connections_.clear();
  if (epollFd_ >= 0) close(epollFd_);
  if (wakeFd_ >= 0) close(wakeFd_);
  epollFd_ = wakeFd_ = -1;
}

// The watch is level-triggered: bytes left unread are reported again on the next wait, which lets
// OnReadable stop early without losing them.
void HttpService::Watch(int fd, bool on) {
  epoll_event e{};
  e.events = EPOLLIN;
  e.data.fd = fd;
  epoll_ctl(epollFd_, on ? EPOLL_CTL_ADD : EPOLL_CTL_DEL, fd, &e);
}

void HttpService::FrontLoop() {
  epoll_event events[256];
  for (;;) {
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
    }
    // The timeout keeps Sweep running when no client sends anything.
    int n = epoll_wait(epollFd_, events, 256, static_cast<int>(kSweepEvery.count()));
    for (int i = 0; i < n; ++i) {
      int fd = events[i].data.fd;
      if (fd == listenFd_) {
        Accept();
      } else if (fd == wakeFd_) {
        // Reading sets the eventfd back to zero, or it would stay readable and the loop would
        // spin. It comes before TakeBack, so a connection returned meanwhile raises a new event.
        uint64_t count;
        (void)read(wakeFd_, &count, sizeof count);
        TakeBack();
      } else if (auto it = connections_.find(fd); it != connections_.end()) {
        OnReadable(*it->second);
      }
    }
    if (Clock::now() >= nextSweep_) Sweep();
  }
}

void HttpService::Accept() {
  for (;;) {
    sockaddr_storage addr{};
    socklen_t length = sizeof addr;
    int fd = accept4(listenFd_, reinterpret_cast<sockaddr*>(&addr), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd >= 0) {
      Admit(fd, AddressOf(addr));
      continue;
    }
    // A client that gave up while queued says nothing about the next one, so the loop goes on.
    if (errno == EINTR || errno == ECONNABORTED) continue;
    if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
      // Out of descriptors: stop listening a moment rather than spin on a queue we cannot take from.
      Watch(listenFd_, false);
      listenPaused_ = true;
      listenPausedUntil_ = Clock::now() + kPauseOnNoDescriptors;
    }
    return;
  }
}

// Takes a new socket into the table or turns it away. A refused one was never counted or watched,
// so it is closed directly and not through Close.
void HttpService::Admit(int fd, const std::string& address) {
  auto refuse = [&](int status, const std::string& why) {
    HttpResponse res;
    res.status = status;
    errorBody_(res, why);
    res.set_header("Retry-After", "5");
    SendNow(fd, res.Serialize(false));
    close(fd);
    HttpRequest req;
    req.method = "-";
    req.path = "-";
    req.remote_addr = address;
    Log(req, res, Clock::now());
  };
  if (connections_.size() >= limits_.maxConnections) return refuse(503, "the server has too many connections open");
  // Counted up here and down in Close, which erases the entry at zero so that addresses with no
  // connection left do not pile up.
  size_t& mine = perAddress_[address];
  if (mine >= limits_.perAddress) return refuse(429, "too many connections from one address");
  ++mine;
  int yes = 1;
  // Answers are written whole: waiting to fill a segment would only delay them.
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
  auto c = std::make_unique<Connection>();
  c->fd = fd;
  c->address = address;
  c->started = Clock::now();
  // The time for the head runs from the accept, so a client that connects and sends nothing is
  // timed out too.
  c->deadline = c->started + Seconds(limits_.headSeconds);
  Watch(fd, true);
  connections_.emplace(fd, std::move(c));
}

// Reads until the socket is empty or the current phase has enough, then lets Advance act on what
// came in. A draining connection's bytes are read and thrown away.
void HttpService::OnReadable(Connection& c) {
  char buffer[65536];
  for (;;) {
    ssize_t n = recv(c.fd, buffer, sizeof buffer, 0);
    if (n > 0) {
      if (c.phase != Phase::Draining) c.in.append(buffer, static_cast<size_t>(n));
      // Past the head's cap nothing more is worth reading until the head is judged.
      if ((c.phase == Phase::Head || c.phase == Phase::Idle) && c.in.size() > limits_.maxHeadBytes) break;
      // What follows a whole body is the next request's: it waits until this one is answered.
      if (c.phase == Phase::Body && c.in.size() >= c.headEnd + c.request.contentLength) break;
      continue;
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    if (n < 0 && errno == EINTR) continue;
    // Close destroys c, so nothing may touch it afterwards.
    return Close(c);  // the client closed or the connection broke
  }
  if (c.phase != Phase::Draining) Advance(c);
}

// Moves a connection from Idle through Head and Body to Busy, as far as the bytes in c.in allow.
// It runs after each read and again when a worker returns the socket. A request without a body
// passes through all of it in one call.
void HttpService::Advance(Connection& c) {
  if (c.phase == Phase::Idle && !c.in.empty()) {
    c.phase = Phase::Head;
    // A later request on a kept-alive connection is timed from its own first bytes, not from the
    // end of the previous one.
    c.started = Clock::now();
    c.deadline = c.started + Seconds(limits_.headSeconds);
  }
  if (c.phase == Phase::Head && !ReadHead(c)) return;
  if (c.phase != Phase::Body) return;
  size_t end = c.headEnd + c.request.contentLength;
  if (c.in.size() < end) return;
  c.request.body = c.in.substr(c.headEnd, c.request.contentLength);
  // Only this request is removed: with a 200-byte head, a 50-byte body and 300 bytes in, the last
  // 50 stay as the start of the next.
  c.in.erase(0, end);
  // A kept-alive connection keeps its buffer: not the room a whole replay needed.
  if (c.in.capacity() > 65536) std::string(c.in).swap(c.in);
  Dispatch(c);
}

// True once the head is in and judged sound (the connection is then reading its body).
bool HttpService::ReadHead(Connection& c) {
  // Stepping back three bytes finds a blank line split between reads: if 100 bytes were scanned
  // and ended in "\r\n\r", the search resumes at 97. Earlier bytes are not searched again.
  size_t from = c.scanned > 3 ? c.scanned - 3 : 0;
  size_t blank = c.in.find("\r\n\r\n", from);
  c.scanned = c.in.size();
  // A blank line beyond the cap counts as none, so a long head is refused even if it arrived
  // complete. Below the cap, a missing blank line only means waiting for more.
  if (blank == std::string::npos || blank + 4 > limits_.maxHeadBytes) {
    if (c.in.size() > limits_.maxHeadBytes) AnswerAndClose(c, 431, "the request head is too large");
    return false;
  }
  ParsedHead parsed = ParseHead(std::string_view(c.in).substr(0, blank + 4));
  if (!parsed.request) {
    AnswerAndClose(c, parsed.status, parsed.error);
    return false;
  }
  c.request = std::move(*parsed.request);
  c.request.remote_addr = c.address;
  c.headEnd = blank + 4;
  c.scanned = 0;
  if (c.request.contentLength > limits_.maxBodyBytes) {
    AnswerAndClose(c, 413, "the body is larger than " + std::to_string(limits_.maxBodyBytes) + " bytes");
    return false;
  }
  // Room for the whole body is taken before any of it is read, so the bodies held at once never
  // pass the budget however many clients send together.
  if (reservedBytes_ + c.request.contentLength > std::max(limits_.maxBufferedBytes, limits_.maxBodyBytes)) {
    // The limit is the larger of the two settings, so a lone body of the allowed size fits even if
    // the budget is set lower.
    AnswerAndClose(c, 503, "the server is receiving too much at once; try again shortly", "2");
    return false;
  }
  // Remembered on the connection so that Unreserve gives back exactly what was taken here.
  c.reserved = c.request.contentLength;
  reservedBytes_ += c.reserved;
  c.phase = Phase::Body;
  c.deadline = Clock::now() + Seconds(limits_.bodySeconds);
  // The client is told to go on only if part of its body is still missing.
  bool waiting = c.in.size() < c.headEnd + c.request.contentLength;
  if (waiting && c.request.get_header_value("Expect") == "100-continue") SendNow(c.fd, "HTTP/1.1 100 Continue\r\n\r\n");
  return true;
}

void HttpService::Dispatch(Connection& c) {
  c.phase = Phase::Busy;
  Watch(c.fd, false);  // the worker owns the socket until it gives it back
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back({c.fd, std::move(c.request), c.started});
  }
  // The next request on this connection must start from default values, not from what the move
  // left behind.
  c.request = HttpRequest{};
  work_.notify_one();
}

void HttpService::TakeBack() {
  std::vector<Returned> back;
  {
    std::lock_guard lock(mutex_);
    // Swapping the list out keeps the lock short, and workers can return more sockets while these
    // are handled.
    back.swap(returned_);
  }
  for (const Returned& r : back) {
    auto it = connections_.find(r.fd);
    if (it == connections_.end()) continue;
    Connection& c = *it->second;
    // The room is held until now because the body lived in the worker's job up to this point.
    Unreserve(c);
    if (r.close) {
      Close(c);
      continue;
    }
    c.phase = Phase::Idle;
    c.deadline = Clock::now() + Seconds(limits_.idleSeconds);
    Watch(c.fd, true);
    Advance(c);  // a pipelined request may already be in
  }
}

void HttpService::Sweep() {
  Clock::time_point now = Clock::now();
  nextSweep_ = now + kSweepEvery;
  if (listenPaused_ && now >= listenPausedUntil_) {
    listenPaused_ = false;
    Watch(listenFd_, true);
  }
  // Late connections are collected first because Close erases from connections_, which would break
  // the loop over it. Busy ones are passed over, since a worker is using the socket; Send has its
  // own time limit.
  std::vector<Connection*> late;
  for (auto& [fd, c] : connections_)
    if (c->phase != Phase::Busy && now >= c->deadline) late.push_back(c.get());
  for (Connection* c : late) {
    if (c->phase == Phase::Head || c->phase == Phase::Body)
      AnswerAndClose(*c, 408, "the request did not arrive in time");
    else
      Close(*c);  // idle, or a refused client that had its second to read the answer
  }
}

// Despite the name the connection is not closed here. It stays in the table as Draining until the
// client closes or Sweep finds its deadline past, so c is still valid when this returns.
void HttpService::AnswerAndClose(Connection& c, int status, const std::string& why, const char* retryAfter) {
  Unreserve(c);
  HttpResponse res;
  res.status = status;
  errorBody_(res, why);
  if (retryAfter) res.set_header("Retry-After", retryAfter);
  SendNow(c.fd, res.Serialize(false));
  HttpRequest& req = c.request;
  // No method means no head was parsed, and the log shows dashes instead of a path.
  if (req.method.empty()) {
    req.method = "-";
    req.path = "-";
  }
  Log(req, res, c.started);
  // Closing with the client's bytes unread would reset the connection and could destroy the
  // answer before it is read: stop sending, and read what is still coming for a moment.
  shutdown(c.fd, SHUT_WR);
  c.phase = Phase::Draining;
  c.in.clear();
  c.in.shrink_to_fit();
  c.deadline = Clock::now() + kDrainFor;
}

void HttpService::Unreserve(Connection& c) {
  reservedBytes_ -= c.reserved;
  // Zeroing makes a second call subtract nothing, as when AnswerAndClose is followed later by
  // Close.
  c.reserved = 0;
}

void HttpService::Close(Connection& c) {
  Unreserve(c);
  // Copied because c.fd is gone once the entry is erased.
  int fd = c.fd;
  Watch(fd, false);
  auto count = perAddress_.find(c.address);
  if (count != perAddress_.end() && --count->second == 0) perAddress_.erase(count);
  close(fd);
  connections_.erase(fd);  // c is gone from here on
}

void HttpService::WorkerLoop() {
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      work_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      // Reached with an empty queue only when stopping, so jobs still waiting are served before
      // the worker ends.
      if (jobs_.empty()) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    // The lock is released by now, so handlers run in parallel and must guard whatever they share.
    HttpResponse res = Handle(job.request);
    bool sent = Send(job.fd, res.Serialize(job.request.keepAlive));
    Log(job.request, res, job.started);
    {
      std::lock_guard lock(mutex_);
      // The worker never closes the socket itself: it reports that it should be closed, and the
      // front thread does it along with the counts. The entry is added before the wake-up, so the
      // front thread finds it.
      returned_.push_back({job.fd, !sent || !job.request.keepAlive});
    }
    uint64_t one = 1;
    (void)write(wakeFd_, &one, sizeof one);
  }
}

// Runs the first route that fits both path and method. A path that fits under another method only
// gives 405, and one that fits nowhere gives 404.
HttpResponse HttpService::Handle(HttpRequest& req) {
  HttpResponse res;
  bool pathKnown = false;
  for (const RouteEntry& route : routes_) {
    bool match = route.prefix ? req.path.rfind(route.path, 0) == 0 : req.path == route.path;
    if (!match) continue;
    pathKnown = true;
    if (route.method != req.method) continue;
    req.matches = {req.path};
    if (route.prefix) req.matches.push_back(req.path.substr(route.path.size()));
    try {
      route.handler(req, res);
    } catch (const std::exception& e) {
      // Starting over drops headers or text the handler had set before it threw.
      res = HttpResponse{};
      res.status = 500;
      errorBody_(res, std::string("the server failed: ") + e.what());
    }
    if (res.status >= 400 && res.body.empty()) errorBody_(res, "the request was refused");
    return res;
  }
  res.status = pathKnown ? 405 : 404;
  errorBody_(res, pathKnown ? "this path does not take " + req.method : "no such path");
  return res;
}

// Writes the whole answer or returns false, after which the connection is closed. The deadline
// covers the full answer, so a client that takes a few bytes at a time does not extend it once the
// socket fills up.
bool HttpService::Send(int fd, const std::string& bytes) {
  Clock::time_point deadline = Clock::now() + Seconds(limits_.writeSeconds);
  size_t sent = 0;
  while (sent < bytes.size()) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE that
    // would end the process.
    ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n > 0) {
      sent += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return false;
    // The socket is non-blocking, so a full buffer leads here, and poll waits for room only as
    // long as time is left.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    pollfd p{fd, POLLOUT, 0};
    if (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0) return false;
  }
  return true;
}

// Called from the front thread for refusals and from workers for handled requests, so the logger
// must cope with several threads at once.
void HttpService::Log(const HttpRequest& req, const HttpResponse& res, Clock::time_point started) {
  if (!logger_) return;
  logger_(req, res, std::chrono::duration<double, std::milli>(Clock::now() - started).count());
}

}  // namespace sb::server
