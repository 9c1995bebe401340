#pragma once
// The leaderboard's HTTP/1.1 service. One thread watches every connection (epoll): it reads each
// request whole, head and body, under deadlines of its own, hands only a complete request to the
// worker threads, which run its handler, and writes the answer itself as the client takes it. A
// client that sends slowly, never reads, or opens connections and says nothing costs a few bytes
// of memory and is cut off at its deadline: it never holds a worker, so a health check answers at
// once however many such clients there are. Connections are capped per client address, per
// network and in all; when all are taken the longest-waiting idle one makes room.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include <sys/socket.h>

#include "server/http_message.h"
#include "server/trusted_proxies.h"

namespace sb::server {

struct HttpLimits {
  size_t maxBodyBytes = 1 << 20;
  size_t maxHeadBytes = 16 * 1024;
  double headSeconds = 5;   // from a request's first byte (or the connection's opening) to its blank line
  double bodySeconds = 30;  // from the end of the head to the end of the body
  double idleSeconds = 5;   // a kept-alive connection waiting for its next request
  double writeSeconds = 10;  // for the client to take its answer
  // Past its first seconds a body must keep arriving at this rate (averaged since its head), so
  // a trickle cannot keep its room in the budget below for the whole body deadline.
  double minBodyBytesPerSecond = 4096;
  // Request bodies held at once, counted as their bytes arrive and until the answer is written:
  // what many clients sending large bodies together can make the server hold. Never below
  // maxBodyBytes. One client address may hold addressBufferedBytes of it (0: twice maxBodyBytes).
  size_t maxBufferedBytes = size_t{256} << 20;
  size_t addressBufferedBytes = 0;
  size_t perAddress = 32;   // open connections from one client address
  size_t perNetwork = 256;  // from one IPv4 /24 or IPv6 /64
  size_t maxConnections = 4096;
  size_t threads = 8;
};

class HttpService {
 public:
  using Handler = std::function<void(const HttpRequest&, HttpResponse&)>;
  using Logger = std::function<void(const HttpRequest&, const HttpResponse&, double ms)>;
  // Fills the body of a refusal the handler (or the service itself) left empty.
  using ErrorBody = std::function<void(HttpResponse&, const std::string& why)>;
  // Looks at a request's head before its body is read, on the thread that watches every
  // connection: quick, and never waiting on anything. False refuses it with the answer it filled
  // (the body is not read and the connection closes).
  using Screen = std::function<bool(const HttpRequest& head, HttpResponse& refusal)>;
  // Told of each refusal the service makes itself (a cap, a deadline, a bad head), by a short
  // fixed name: for the operator's counts. Refusals by the screen are the screen's to count.
  using Refused = std::function<void(const char* reason)>;

  explicit HttpService(HttpLimits limits);
  ~HttpService();
  HttpService(const HttpService&) = delete;

  // pattern: the whole path, or a prefix ending in '*' whose rest becomes matches[1].
  void Route(const std::string& method, const std::string& pattern, Handler handler);
  void SetLogger(Logger logger) { logger_ = std::move(logger); }
  void SetErrorBody(ErrorBody body) { errorBody_ = std::move(body); }
  void SetScreen(Screen screen) { screen_ = std::move(screen); }
  void SetRefusalCounter(Refused refused) { refused_ = std::move(refused); }
  // Adds to every answer the service makes itself once a request's head is in (a refusal by the
  // screen or by a limit) what the handlers add to theirs: the allowed page's origin, say. Before
  // the head is in nothing is known of the request to add by.
  void SetFinish(Handler finish) { finish_ = std::move(finish); }
  // Requests through these proxies are counted by the client their X-Forwarded-For names, in every
  // per-address limit and in the request's remoteAddr. A proxy's own connections carry many
  // clients', so they are not held to the per-address and per-network connection caps.
  void TrustProxies(TrustedProxies proxies) { proxies_ = std::move(proxies); }

  // Binds host:port (0: any free port) without sharing it: a port in use is an error. An IPv6
  // host ("::") takes IPv4 clients too.
  bool Bind(const std::string& host, int port, std::string& error);
  int port() const { return port_; }
  void Start();
  // Stops listening, lets the workers finish what they hold, and closes every connection.
  void Stop();

 private:
  using Clock = std::chrono::steady_clock;
  // Busy: a worker has the request. Writing: the answer goes out as the client takes it.
  // Draining: refused and answered; what the client still sends is read and dropped.
  enum class Phase { Idle, Head, Body, Busy, Writing, Draining };
  struct Connection {
    int fd = -1;
    uint32_t events = 0;  // what epoll watches for; 0: not watched
    std::string address, network, limitKey, in, out;  // the peer's
    bool viaProxy = false;  // the peer is a trusted proxy
    std::string client;     // the address the request's body is charged to (its client's, through a proxy)
    Phase phase = Phase::Idle;
    Clock::time_point deadline, started, since;  // since: the phase began
    size_t headEnd = 0, scanned = 0, sent = 0;
    size_t reserved = 0;  // of the buffered bytes' budget, for this request's body
    bool closeAfterAnswer = false;
    HttpRequest request;
  };
  struct Job {
    int fd;
    HttpRequest request;
    Clock::time_point started;
  };
  struct Returned {
    int fd;
    std::string answer;
    bool close;
  };
  struct RouteEntry {
    std::string method, path;
    bool prefix;
    Handler handler;
  };

  void FrontLoop();
  void Accept();
  void Admit(int fd, const sockaddr_storage& peer);
  // When every slot is taken: closes the idle or head-reading connection that has waited longest.
  bool MakeRoom();
  void OnReadable(Connection& c);
  // Never closes c: only the loop's own handlers do, so c stays valid for the caller.
  void Advance(Connection& c);
  bool ReadHead(Connection& c);
  // Counts the body bytes in against the budgets; false when they pass one (the client is refused).
  bool ReserveBody(Connection& c);
  void Dispatch(Connection& c);
  void TakeBack();
  void Sweep();
  HttpResponse Refusal(int status, const std::string& why, const char* retryAfter = nullptr) const;
  // An answer the service makes itself (a refusal or a deadline): written, then the connection
  // closes. reason: what the refusal is counted as.
  void AnswerAndClose(Connection& c, const char* reason, int status, const std::string& why,
                      const char* retryAfter = nullptr);
  void AnswerAndClose(Connection& c, HttpResponse res);
  void Count(const char* reason) {
    if (refused_) refused_(reason);
  }
  void StartWriting(Connection& c, std::string answer, bool closeAfter);
  // Writes what the client will take now; the rest waits for EPOLLOUT.
  void Flush(Connection& c);
  // The body is in, answered or abandoned: its room goes back to the budget.
  void Unreserve(Connection& c);
  void Close(Connection& c);
  void SetPhase(Connection& c, Phase phase, Clock::duration timeLimit);
  void SetEvents(Connection& c, uint32_t events);
  void Watch(int fd, bool on);

  void WorkerLoop();
  HttpResponse Handle(HttpRequest& request);
  void Log(const HttpRequest& request, const HttpResponse& response, Clock::time_point started);

  HttpLimits limits_;
  std::vector<RouteEntry> routes_;
  Logger logger_;
  ErrorBody errorBody_;
  Screen screen_;
  Refused refused_;
  Handler finish_;
  TrustedProxies proxies_;
  int listenFd_ = -1, epollFd_ = -1, wakeFd_ = -1, port_ = 0;
  bool listenPaused_ = false;
  Clock::time_point listenPausedUntil_, nextSweep_;

  // The front thread's own: no lock.
  std::unordered_map<int, std::unique_ptr<Connection>> connections_;
  std::map<std::string, size_t> perAddress_, perNetwork_;
  std::map<std::string, size_t> reservedByAddress_;
  size_t reservedBytes_ = 0;

  std::mutex mutex_;
  std::condition_variable work_;
  std::deque<Job> jobs_;
  std::vector<Returned> returned_;
  bool stopping_ = false;

  std::thread front_;
  std::vector<std::thread> workers_;
};

}  // namespace sb::server
