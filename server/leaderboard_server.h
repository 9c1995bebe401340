#pragma once
// The HTTP face of the leaderboard (JSON):
//   POST /api/runs            {"player": NAME, "replay": BASE64}  -> 202 {"id", "status": "queued"}
//   GET  /api/runs/ID         what became of a submission (queued, verified, duplicate, refused)
//   GET  /api/top?n=N         the best run of each player, best first
//   GET  /api/rank?player=NAME
//   GET  /api/health
// A submission is re-played on the worker pool; only the score the re-play counted is stored.
#include <memory>
#include <thread>

#include "server/rate_limiter.h"
#include "server/replay_verifier.h"
#include "server/run_store.h"
#include "server/server_config.h"
#include "server/submission_book.h"
#include "server/verify_pool.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace sb::server {

class LeaderboardServer {
 public:
  LeaderboardServer(const ServerConfig& config, RunStore& store, RateLimiter::Clock clock);
  ~LeaderboardServer();
  LeaderboardServer(const LeaderboardServer&) = delete;

  // Binds and starts answering on a thread of its own; false (with error()) when it cannot bind.
  bool Start();
  void Stop();
  int port() const { return port_; }
  // Returns once every accepted submission has been re-played.
  void WaitIdle() { pool_->WaitIdle(); }
  const std::string& error() const { return error_; }

 private:
  void Routes();
  void Submit(const httplib::Request& req, httplib::Response& res);
  void Status(const httplib::Request& req, httplib::Response& res);
  void Top(const httplib::Request& req, httplib::Response& res);
  void Rank(const httplib::Request& req, httplib::Response& res);
  bool AllowRead(const httplib::Request& req, httplib::Response& res);
  void Verify(VerifyJob& job);

  ServerConfig config_;
  RunStore& store_;
  ReplayVerifier verifier_;
  RateLimiter submits_, reads_;
  SubmissionBook book_;
  std::unique_ptr<httplib::Server> http_;
  std::unique_ptr<VerifyPool> pool_;  // after what its workers use: it stops first
  std::thread listener_;
  int port_ = 0;
  std::string error_;
};

}  // namespace sb::server
