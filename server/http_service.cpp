#include "server/http_service.h"

#include "server/client_address.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace sb::server {

namespace {

constexpr auto kSweepEvery = std::chrono::milliseconds(100);
// Time given to a refused client to read its answer before the connection is dropped.
constexpr auto kDrainFor = std::chrono::seconds(1);
// The longest wait that a running accept loop can stand once descriptors run out.
constexpr auto kPauseOnNoDescriptors = std::chrono::milliseconds(100);
// A body's first seconds are not held to the minimum rate: a connection's window opens slowly.
constexpr double kBodyRateGraceSeconds = 2;

// Small answers to a socket whose buffer is empty: one try, never a wait.
void SendNow(int fd, const std::string& bytes) { (void)send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT); }

// The cast turns fractional seconds into clock ticks, so a limit of 0.5 means 500 ms.
std::chrono::steady_clock::duration Seconds(double s) {
  return std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(s));
}

size_t CountOf(const std::map<std::string, size_t>& counts, const std::string& key) {
  auto it = counts.find(key);
  return it == counts.end() ? 0 : it->second;
}

// Takes amount from a count kept per key, forgetting the key at zero.
void Release(std::map<std::string, size_t>& counts, const std::string& key, size_t amount) {
  auto it = counts.find(key);
  if (it == counts.end()) return;
  it->second -= std::min(it->second, amount);
  if (it->second == 0) counts.erase(it);
}

}  // namespace

HttpService::HttpService(HttpLimits limits) : limits_(limits) {
  if (limits_.addressBufferedBytes == 0) limits_.addressBufferedBytes = 2 * limits_.maxBodyBytes;
  limits_.maxBufferedBytes = std::max(limits_.maxBufferedBytes, limits_.maxBodyBytes);
  limits_.addressBufferedBytes = std::max(limits_.addressBufferedBytes, limits_.maxBodyBytes);
  errorBody_ = [](HttpResponse& res, const std::string& why) { res.SetContent(why + "\n", "text/plain"); };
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
  int fd = socket(found->ai_family, found->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, found->ai_protocol);
  int yes = 1, no = 0;
  // Address reuse lets a restart bind while old connections linger; never SO_REUSEPORT, which
  // would let a second server share the port (and split the traffic) instead of failing.
  bool ok = fd >= 0 && setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes) == 0;
  // "::" serves IPv4 clients too, whatever the system's default.
  if (ok && found->ai_family == AF_INET6) ok = setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &no, sizeof no) == 0;
  if (!ok || bind(fd, found->ai_addr, found->ai_addrlen) != 0 || listen(fd, SOMAXCONN) != 0) {
    error = std::strerror(errno);
    if (fd >= 0) close(fd);
    return false;
  }
  sockaddr_storage bound{};
  socklen_t length = sizeof bound;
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

// A connection is watched for reading or for writing, never both: a request is read only once the
// last answer is out, and a socket that is neither read nor written is not watched at all (epoll
// would report a hang-up on it again and again).
void HttpService::SetEvents(Connection& c, uint32_t events) {
  if (events == c.events) return;
  epoll_event e{};
  e.events = events;
  e.data.fd = c.fd;
  int op = events == 0 ? EPOLL_CTL_DEL : c.events == 0 ? EPOLL_CTL_ADD : EPOLL_CTL_MOD;
  epoll_ctl(epollFd_, op, c.fd, &e);
  c.events = events;
}

void HttpService::SetPhase(Connection& c, Phase phase, Clock::duration timeLimit) {
  c.phase = phase;
  c.since = Clock::now();
  c.deadline = c.since + timeLimit;
}

void HttpService::FrontLoop() {
  epoll_event events[256];
  for (;;) {
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
    }
    int n = epoll_wait(epollFd_, events, 256, static_cast<int>(kSweepEvery.count()));
    for (int i = 0; i < n; ++i) {
      int fd = events[i].data.fd;
      if (fd == listenFd_) {
        Accept();
      } else if (fd == wakeFd_) {
        uint64_t count;
        (void)read(wakeFd_, &count, sizeof count);
        TakeBack();
      } else if (auto it = connections_.find(fd); it != connections_.end()) {
        Connection& c = *it->second;
        if (c.phase == Phase::Writing) {
          Flush(c);
          if (c.phase == Phase::Writing || c.phase == Phase::Draining) continue;
        }
        OnReadable(c);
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
      Admit(fd, addr);
      continue;
    }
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

void HttpService::Admit(int fd, const sockaddr_storage& peer) {
  ClientAddress from = ClientAddressOf(peer);
  auto refuse = [&](const char* reason, int status, const std::string& why) {
    Count(reason);
    HttpResponse res = Refusal(status, why, "5");
    SendNow(fd, res.Serialize(false));
    close(fd);
    HttpRequest req;
    req.method = "-";
    req.path = "-";
    req.remoteAddr = from.address;
    Log(req, res, Clock::now());
  };
  // A network or an address past its cap is refused even when slots are free: it must not push
  // others' connections out.
  bool viaProxy = proxies_.Trusts(from.address);
  if (!viaProxy && CountOf(perNetwork_, from.network) >= limits_.perNetwork)
    return refuse("network_connections", 429, "too many connections from one network");
  if (!viaProxy && CountOf(perAddress_, from.address) >= limits_.perAddress)
    return refuse("address_connections", 429, "too many connections from one address");
  if (connections_.size() >= limits_.maxConnections && !MakeRoom())
    return refuse("connections", 503, "the server has too many connections open");
  ++perAddress_[from.address];
  ++perNetwork_[from.network];
  int yes = 1;
  // Answers are written whole: waiting to fill a segment would only delay them.
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
  auto c = std::make_unique<Connection>();
  c->fd = fd;
  c->address = std::move(from.address);
  c->network = std::move(from.network);
  c->limitKey = std::move(from.limitKey);
  c->viaProxy = viaProxy;
  SetPhase(*c, Phase::Idle, Seconds(limits_.headSeconds));
  c->started = c->since;
  SetEvents(*c, EPOLLIN);
  connections_.emplace(fd, std::move(c));
}

// Only connections that hold nothing of a client's (no body on its way, no answer owed; a refused
// one that is only being drained) may go: the one waiting longest, so a crowd that opens
// connections and keeps them quiet pushes out its own oldest, and a newcomer that speaks at once
// keeps its place.
bool HttpService::MakeRoom() {
  Connection* oldest = nullptr;
  for (auto& [fd, c] : connections_) {
    bool holdsNothing = c->phase == Phase::Idle || c->phase == Phase::Head || c->phase == Phase::Draining;
    if (holdsNothing && (!oldest || c->since < oldest->since)) oldest = c.get();
  }
  if (!oldest) return false;
  if (oldest->phase == Phase::Head) {
    Count("connection_taken");
    SendNow(oldest->fd, Refusal(503, "the server needed the connection", "1").Serialize(false));
  }
  Close(*oldest);
  return true;
}

void HttpService::OnReadable(Connection& c) {
  char buffer[65536];
  for (;;) {
    size_t want = sizeof buffer;
    if (c.phase == Phase::Body) {
      // What follows the body is the next request's: it waits in the socket until this one is answered.
      want = std::min(want, c.headEnd + c.request.contentLength - c.in.size());
    } else if (c.phase == Phase::Idle || c.phase == Phase::Head) {
      // Past the head's cap nothing more is worth reading until the head is judged.
      if (c.in.size() > limits_.maxHeadBytes) break;
    } else if (c.phase != Phase::Draining) {
      break;
    }
    ssize_t n = recv(c.fd, buffer, want, 0);
    if (n > 0) {
      if (c.phase == Phase::Draining) continue;
      c.in.append(buffer, static_cast<size_t>(n));
      Advance(c);
      continue;
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    if (n < 0 && errno == EINTR) continue;
    return Close(c);  // the client closed or the connection broke
  }
}

void HttpService::Advance(Connection& c) {
  if (c.phase == Phase::Idle && !c.in.empty()) {
    SetPhase(c, Phase::Head, Seconds(limits_.headSeconds));
    c.started = c.since;
  }
  if (c.phase == Phase::Head && !ReadHead(c)) return;
  if (c.phase != Phase::Body || !ReserveBody(c)) return;
  size_t end = c.headEnd + c.request.contentLength;
  if (c.in.size() < end) return;
  c.request.body = c.in.substr(c.headEnd, c.request.contentLength);
  c.in.erase(0, end);
  // A kept-alive connection keeps its buffer: not the room a whole replay needed.
  if (c.in.capacity() > 65536) std::string(c.in).swap(c.in);
  Dispatch(c);
}

// True once the head is in and judged sound (the connection is then reading its body).
bool HttpService::ReadHead(Connection& c) {
  size_t from = c.scanned > 3 ? c.scanned - 3 : 0;
  size_t blank = c.in.find("\r\n\r\n", from);
  c.scanned = c.in.size();
  if (blank == std::string::npos || blank + 4 > limits_.maxHeadBytes) {
    if (c.in.size() > limits_.maxHeadBytes) AnswerAndClose(c, "head_too_large", 431, "the request head is too large");
    return false;
  }
  ParsedHead parsed = ParseHead(std::string_view(c.in).substr(0, blank + 4));
  if (!parsed.request) {
    AnswerAndClose(c, "bad_head", parsed.status, parsed.error);
    return false;
  }
  c.request = std::move(*parsed.request);
  ClientAddress client{c.address, c.network, c.limitKey};
  if (c.viaProxy) client = proxies_.ClientOf(client, c.request.GetHeaderValue("X-Forwarded-For"));
  c.request.remoteAddr = c.client = client.address;
  c.request.limitKey = client.limitKey;
  c.headEnd = blank + 4;
  c.scanned = 0;
  if (c.request.contentLength > limits_.maxBodyBytes) {
    AnswerAndClose(c, "body_too_large", 413, "the body is larger than " + std::to_string(limits_.maxBodyBytes) + " bytes");
    return false;
  }
  // Refusals that need only the head are made before a byte of the body is read.
  if (HttpResponse refusal; screen_ && !screen_(c.request, refusal)) {
    if (refusal.status < 400) refusal.status = 503;
    if (refusal.body.empty()) errorBody_(refusal, "the request was refused");
    AnswerAndClose(c, refusal);
    return false;
  }
  SetPhase(c, Phase::Body, Seconds(limits_.bodySeconds));
  bool waiting = c.in.size() < c.headEnd + c.request.contentLength;
  if (waiting && c.request.GetHeaderValue("Expect") == "100-continue") SendNow(c.fd, "HTTP/1.1 100 Continue\r\n\r\n");
  return true;
}

// Room is taken as the bytes arrive, not when a head announces them: a client that announces a
// large body and sends nothing holds no room, so the budget is only ever spent on bytes that came.
bool HttpService::ReserveBody(Connection& c) {
  size_t have = std::min(c.in.size() - c.headEnd, c.request.contentLength);
  if (have <= c.reserved) return true;
  size_t more = have - c.reserved;
  size_t& mine = reservedByAddress_[c.client];
  if (mine + more > limits_.addressBufferedBytes) {
    AnswerAndClose(c, "address_buffered", 429, "too much is arriving from one address at once; try again shortly", "2");
    return false;
  }
  if (reservedBytes_ + more > limits_.maxBufferedBytes) {
    AnswerAndClose(c, "buffered", 503, "the server is receiving too much at once; try again shortly", "2");
    return false;
  }
  mine += more;
  reservedBytes_ += more;
  c.reserved = have;
  return true;
}

void HttpService::Dispatch(Connection& c) {
  c.phase = Phase::Busy;
  SetEvents(c, 0);  // nothing is read or written until the answer comes back
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back({c.fd, std::move(c.request), c.started});
  }
  c.request = HttpRequest{};
  work_.notify_one();
}

void HttpService::TakeBack() {
  std::vector<Returned> back;
  {
    std::lock_guard lock(mutex_);
    back.swap(returned_);
  }
  for (Returned& r : back) {
    auto it = connections_.find(r.fd);
    if (it == connections_.end()) continue;
    StartWriting(*it->second, std::move(r.answer), r.close);
  }
}

void HttpService::StartWriting(Connection& c, std::string answer, bool closeAfter) {
  Unreserve(c);
  c.out = std::move(answer);
  c.sent = 0;
  c.closeAfterAnswer = closeAfter;
  SetPhase(c, Phase::Writing, Seconds(limits_.writeSeconds));
  Flush(c);
}

void HttpService::Flush(Connection& c) {
  while (c.sent < c.out.size()) {
    ssize_t n = send(c.fd, c.out.data() + c.sent, c.out.size() - c.sent, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      c.sent += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return SetEvents(c, EPOLLOUT);
    // Broken: nothing more can be said; reading it (an error, or its end) closes it.
    c.closeAfterAnswer = true;
    break;
  }
  c.out.clear();
  c.out.shrink_to_fit();
  c.sent = 0;
  if (c.closeAfterAnswer) {
    // Closing with the client's bytes unread would reset the connection and could destroy the
    // answer before it is read: stop sending, and read what is still coming for a moment.
    shutdown(c.fd, SHUT_WR);
    c.in.clear();
    c.in.shrink_to_fit();
    SetPhase(c, Phase::Draining, kDrainFor);
    SetEvents(c, EPOLLIN);
    return;
  }
  SetPhase(c, Phase::Idle, Seconds(limits_.idleSeconds));
  SetEvents(c, EPOLLIN);
  Advance(c);  // a pipelined request may already be in
}

void HttpService::Sweep() {
  Clock::time_point now = Clock::now();
  nextSweep_ = now + kSweepEvery;
  if (listenPaused_ && now >= listenPausedUntil_) {
    listenPaused_ = false;
    Watch(listenFd_, true);
  }
  std::vector<Connection*> late, slow;
  for (auto& [fd, c] : connections_) {
    if (c->phase == Phase::Busy) continue;
    if (now >= c->deadline) {
      late.push_back(c.get());
    } else if (c->phase == Phase::Body) {
      double seconds = std::chrono::duration<double>(now - c->since).count();
      double arrived = static_cast<double>(c->in.size() - c->headEnd);
      if (arrived < limits_.minBodyBytesPerSecond * (seconds - kBodyRateGraceSeconds)) slow.push_back(c.get());
    }
  }
  for (Connection* c : slow) AnswerAndClose(*c, "slow_body", 408, "the body is arriving too slowly");
  for (Connection* c : late) {
    if (c->phase == Phase::Head || c->phase == Phase::Body)
      AnswerAndClose(*c, "late_request", 408, "the request did not arrive in time");
    else
      Close(*c);  // idle, an answer not taken in time, or a refused client that had its second to read it
  }
}

HttpResponse HttpService::Refusal(int status, const std::string& why, const char* retryAfter) const {
  HttpResponse res;
  res.status = status;
  errorBody_(res, why);
  if (retryAfter) res.SetHeader("Retry-After", retryAfter);
  return res;
}

void HttpService::AnswerAndClose(Connection& c, const char* reason, int status, const std::string& why,
                                 const char* retryAfter) {
  Count(reason);
  AnswerAndClose(c, Refusal(status, why, retryAfter));
}

void HttpService::AnswerAndClose(Connection& c, HttpResponse res) {
  HttpRequest& req = c.request;
  if (!req.method.empty() && finish_) finish_(req, res);
  if (req.method.empty()) {
    req.remoteAddr = c.address;  // no head: only the peer is known
    req.method = "-";
    req.path = "-";
  }
  Log(req, res, c.started);
  c.in.clear();
  StartWriting(c, res.Serialize(false), true);
}

void HttpService::Unreserve(Connection& c) {
  Release(reservedByAddress_, c.client, c.reserved);
  reservedBytes_ -= c.reserved;
  c.reserved = 0;
}

void HttpService::Close(Connection& c) {
  Unreserve(c);
  int fd = c.fd;
  SetEvents(c, 0);
  Release(perAddress_, c.address, 1);
  Release(perNetwork_, c.network, 1);
  close(fd);
  connections_.erase(fd);  // c is gone from here on
}

void HttpService::WorkerLoop() {
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      work_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      if (jobs_.empty()) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    HttpResponse res = Handle(job.request);
    std::string answer = res.Serialize(job.request.keepAlive);
    Log(job.request, res, job.started);
    {
      std::lock_guard lock(mutex_);
      returned_.push_back({job.fd, std::move(answer), !job.request.keepAlive});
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

// Called from the front thread for refusals and from workers for handled requests, so the logger
// must cope with several threads at once.
void HttpService::Log(const HttpRequest& req, const HttpResponse& res, Clock::time_point started) {
  if (!logger_) return;
  logger_(req, res, std::chrono::duration<double, std::milli>(Clock::now() - started).count());
}

}  // namespace sb::server
