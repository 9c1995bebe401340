#pragma once
// The HTTP face of the leaderboard (JSON):
//   POST /api/runs            {"player", "replay": BASE64, "key": HEX, "signature": HEX}
//                             -> 202 {"id", "status": "queued"}; 200 for a run already known
//   GET  /api/runs/ID         what became of a submission (queued, verified, duplicate, refused, error)
//   GET  /api/runs/ID/replay  a verified run's replay file, to watch it
//   GET  /api/top?n=N         the best run of each player, best first (board=review: those under review)
//   GET  /api/rank?player=NAME
//   GET  /api/health          200 while the store can take a write now, else 503
//   GET  /metrics             the operator's counts, in Prometheus' text format (on its own
//                             address instead with --metrics-listen)
// A submission is in the store before the 202; the workers take it from there, re-play it, and
// only the score the re-play counted is ranked. Several servers on one PostgreSQL share the work.
// What can be refused from a request's head alone (rate limits, the day's byte quota, a full
// queue, a store that cannot write) is refused before its body is read.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "server/cross_origin.h"
#include "server/http_service.h"
#include "server/metered_run_store.h"
#include "server/metrics.h"
#include "server/rate_limiter.h"
#include "server/replay_verifier.h"
#include "server/run_store.h"
#include "server/server_config.h"
#include "server/verify_pool.h"

namespace sb::server {

class LeaderboardServer {
 public:
  LeaderboardServer(const ServerConfig& config, RunStore& store, RateLimiter::Clock clock);
  ~LeaderboardServer();
  LeaderboardServer(const LeaderboardServer&) = delete;

  // Binds and starts answering on a thread of its own; false (with error()) when it cannot bind,
  // a port in use included.
  bool Start();
  void Stop();
  int port() const { return port_; }
  int metricsPort() const { return metricsPort_; }  // 0 unless --metrics-listen
  // Returns once no submission is waiting for this server's workers.
  void WaitIdle() { pool_->WaitIdle(); }
  const std::string& error() const { return error_; }

 private:
  void Routes();
  void Submit(const HttpRequest& req, HttpResponse& res);
  void Status(const HttpRequest& req, HttpResponse& res);
  void ServeReplay(const HttpRequest& req, HttpResponse& res, const std::string& id);
  void Top(const HttpRequest& req, HttpResponse& res);
  void Rank(const HttpRequest& req, HttpResponse& res);
  void Health(HttpResponse& res);
  void ServeMetrics(HttpResponse& res);
  void DeclareMetrics();
  // The service that answers /metrics apart from the API, on its own address.
  std::unique_ptr<HttpService> MetricsService();
  bool BindMetrics();
  // A refusal of the server's own (a limit, a quota, a full queue, a store that cannot write), counted by reason.
  void Refuse(HttpResponse& res, const char* reason, int status, const std::string& why, int retrySeconds);
  // On the thread that watches connections, from the head alone: never waits on the store.
  bool Screen(const HttpRequest& head, HttpResponse& refusal);
  // Asks the store whether it can take a write and how much is queued; the door answers from this.
  void ProbeStore();
  void WatchStore();
  std::string StoreProblem();
  // One lease taken from the store and verified; false when there was nothing to take.
  bool VerifyOne();
  // The verdict on what the re-play found (an "error" when no fresh replayer could play it).
  Submission Judge(const Lease& lease, const Verdict& v);
  void GiveBack(const Lease& lease, const std::string& why);
  void Record(const Lease& lease, const Submission& verdict);

  ServerConfig config_;
  Metrics metrics_;
  MeteredRunStore store_;
  ReplayVerifier verifier_;
  RateLimiter submits_, reads_;
  RateLimiter addressBytes_, keyBytes_;  // submission bytes a day
  // What the last probe of the store found (submissions admitted since then are counted in).
  std::atomic<bool> storeWritable_{true};
  std::atomic<int64_t> waiting_{0};
  std::mutex probeMutex_;
  // Under probeMutex_: runs admitted so far. A probe whose count of the store began before one of
  // them may have missed it, and leaves waiting_ as it is.
  uint64_t admitted_ = 0;
  std::string storeProblem_;
  std::condition_variable watchWake_;
  bool watching_ = false;
  std::thread watcher_;
  std::string owner_;  // names this server's leases
  CrossOrigin crossOrigin_;
  std::unique_ptr<HttpService> http_;
  std::unique_ptr<HttpService> metricsHttp_;  // with --metrics-listen
  std::unique_ptr<VerifyPool> pool_;  // after what its workers use: it stops first
  int port_ = 0, metricsPort_ = 0;
  bool started_ = false, stopped_ = false;
  std::string error_;
};

}  // namespace sb::server
