#pragma once
// The leaderboard's HTTP/1.1 service. One thread watches every connection (epoll) and reads each
// request whole, head and body, under deadlines of its own; only a complete request reaches the
// worker threads, which run its handler and send the answer. A client that sends slowly, or opens
// connections and says nothing, costs a few bytes of memory and is cut off at its deadline: it
// never holds a worker, so a health check answers at once however many such clients there are.
// Connections are capped per client address and in all.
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

#include "server/http_message.h"

namespace sb::server {

struct HttpLimits {
  size_t maxBodyBytes = 1 << 20;
  size_t maxHeadBytes = 16 * 1024;
  double headSeconds = 5;   // from a request's first byte (or the connection's opening) to its blank line
  double bodySeconds = 30;  // from the end of the head to the end of the body
  double idleSeconds = 5;   // a kept-alive connection waiting for its next request
  double writeSeconds = 10;
  // Request bodies held at once, from the head that announces one until its answer is sent: what
  // many clients sending large bodies together can make the server hold. Never below maxBodyBytes.
  size_t maxBufferedBytes = size_t{256} << 20;
  size_t perAddress = 32;  // open connections from one client address
  size_t maxConnections = 4096;
  size_t threads = 8;
};

class HttpService {
 public:
  using Handler = std::function<void(const HttpRequest&, HttpResponse&)>;
  using Logger = std::function<void(const HttpRequest&, const HttpResponse&, double ms)>;
  // Fills the body of a refusal the handler (or the service itself) left empty.
  using ErrorBody = std::function<void(HttpResponse&, const std::string& why)>;

  explicit HttpService(HttpLimits limits);
  ~HttpService();
  HttpService(const HttpService&) = delete;

  // pattern: the whole path, or a prefix ending in '*' whose rest becomes matches[1].
  void Route(const std::string& method, const std::string& pattern, Handler handler);
  void SetLogger(Logger logger) { logger_ = std::move(logger); }
  void SetErrorBody(ErrorBody body) { errorBody_ = std::move(body); }

  // Binds host:port (0: any free port) without sharing it: a port in use is an error.
  bool Bind(const std::string& host, int port, std::string& error);
  int port() const { return port_; }
  void Start();
  // Stops listening, lets the workers finish what they hold, and closes every connection.
  void Stop();

 private:
  using Clock = std::chrono::steady_clock;
  enum class Phase { Idle, Head, Body, Busy, Draining };
  struct Connection {
    int fd = -1;
    std::string address, in;
    Phase phase = Phase::Idle;
    Clock::time_point deadline, started;
    size_t headEnd = 0, scanned = 0;
    size_t reserved = 0;  // of the buffered bytes' budget, for this request's body
    HttpRequest request;
  };
  struct Job {
    int fd;
    HttpRequest request;
    Clock::time_point started;
  };
  struct Returned {
    int fd;
    bool close;
  };
  struct RouteEntry {
    std::string method, path;
    bool prefix;
    Handler handler;
  };

  void FrontLoop();
  void Accept();
  void Admit(int fd, const std::string& address);
  void OnReadable(Connection& c);
  void Advance(Connection& c);
  bool ReadHead(Connection& c);
  void Dispatch(Connection& c);
  void TakeBack();
  void Sweep();
  // An answer the service makes itself (a refusal or a deadline): sent, then the connection closes.
  void AnswerAndClose(Connection& c, int status, const std::string& why, const char* retryAfter = nullptr);
  // The body is in, answered or abandoned: its room goes back to the budget.
  void Unreserve(Connection& c);
  void Close(Connection& c);
  void Watch(int fd, bool on);

  void WorkerLoop();
  HttpResponse Handle(HttpRequest& request);
  bool Send(int fd, const std::string& bytes);
  void Log(const HttpRequest& request, const HttpResponse& response, Clock::time_point started);

  HttpLimits limits_;
  std::vector<RouteEntry> routes_;
  Logger logger_;
  ErrorBody errorBody_;
  int listenFd_ = -1, epollFd_ = -1, wakeFd_ = -1, port_ = 0;
  bool listenPaused_ = false;
  Clock::time_point listenPausedUntil_, nextSweep_;

  // The front thread's own: no lock.
  std::unordered_map<int, std::unique_ptr<Connection>> connections_;
  std::map<std::string, size_t> perAddress_;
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
