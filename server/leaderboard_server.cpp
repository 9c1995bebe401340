#include "server/leaderboard_server.h"

#include <httplib.h>

#include <charconv>
#include <chrono>
#include <nlohmann/json.hpp>
#include <thread>

#include "replay/replay_format.h"
#include "server/encoding.h"

namespace sb::server {

namespace {

using nlohmann::json;

void Reply(httplib::Response& res, int status, const json& body) {
  res.status = status;
  // Names come from parsed JSON (valid UTF-8); a name from a query string may not be, so never throw on one.
  res.set_content(body.dump(-1, ' ', false, json::error_handler_t::replace), "application/json");
}

void Error(httplib::Response& res, int status, const std::string& why) { Reply(res, status, {{"error", why}}); }

json ToJson(const Submission& s) {
  json j = {{"id", s.id}, {"player", s.player}, {"status", s.status}};
  if (s.status == "verified" || s.status == "duplicate") {
    j["score"] = s.score;
    j["diamonds"] = s.diamonds;
    j["frames"] = s.frames;
    j["matchesRecording"] = s.matchesRecording;
  }
  if (!s.reason.empty()) j["reason"] = s.reason;
  return j;
}

json ToJson(const BoardEntry& e) {
  return {{"rank", e.rank}, {"player", e.player}, {"score", e.score}, {"diamonds", e.diamonds}};
}

int64_t Now() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

}  // namespace

LeaderboardServer::LeaderboardServer(const ServerConfig& config, RunStore& store, RateLimiter::Clock clock)
    : config_(config),
      store_(store),
      verifier_(config.replayer, config.verifySeconds),
      submits_(config.submitPerSecond, config.submitBurst, clock),
      reads_(config.readPerSecond, config.readBurst, clock),
      book_(config.statusCapacity),
      http_(std::make_unique<httplib::Server>()) {
  pool_ = std::make_unique<VerifyPool>(config.workers, config.queueCapacity, [this](VerifyJob& job) { Verify(job); });
  size_t threads = config.httpThreads;
  http_->new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
  http_->set_payload_max_length(config.maxBodyBytes);
  http_->set_read_timeout(10, 0);
  http_->set_write_timeout(10, 0);
  Routes();
}

LeaderboardServer::~LeaderboardServer() {
  Stop();
  pool_.reset();
}

bool LeaderboardServer::Start() {
  if (config_.port == 0) {
    port_ = http_->bind_to_any_port(config_.host);
  } else if (http_->bind_to_port(config_.host, config_.port)) {
    port_ = config_.port;
  } else {
    port_ = -1;
  }
  if (port_ <= 0) {
    error_ = "cannot listen on " + config_.host + ":" + std::to_string(config_.port);
    return false;
  }
  listener_ = std::thread([this] { http_->listen_after_bind(); });
  // A stop that came before the listener ran would be lost and the join below would never end.
  for (int i = 0; i < 5000 && !http_->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return true;
}

void LeaderboardServer::Stop() {
  if (!listener_.joinable()) return;
  http_->stop();
  listener_.join();
}

void LeaderboardServer::Routes() {
  http_->Post("/api/runs", [this](const httplib::Request& q, httplib::Response& r) { Submit(q, r); });
  http_->Get(R"(/api/runs/([0-9a-f]{64}))", [this](const httplib::Request& q, httplib::Response& r) { Status(q, r); });
  http_->Get("/api/top", [this](const httplib::Request& q, httplib::Response& r) { Top(q, r); });
  http_->Get("/api/rank", [this](const httplib::Request& q, httplib::Response& r) { Rank(q, r); });
  http_->Get("/api/health", [this](const httplib::Request&, httplib::Response& r) {
    Reply(r, 200, {{"ok", true}, {"queued", pool_->queued()}});
  });
}

void LeaderboardServer::Submit(const httplib::Request& req, httplib::Response& res) {
  if (!submits_.Allow(req.remote_addr)) return Error(res, 429, "too many submissions; try again later");
  json body = json::parse(req.body, nullptr, false);
  if (body.is_discarded() || !body.is_object()) return Error(res, 400, "the body is not a JSON object");
  const json& player = body["player"];
  const json& replay = body["replay"];
  // Any UTF-8 (JSON guarantees it) but NUL, which PostgreSQL text cannot hold.
  if (!player.is_string() || player.get_ref<const std::string&>().empty() ||
      player.get_ref<const std::string&>().size() > config_.maxNameBytes ||
      player.get_ref<const std::string&>().find('\0') != std::string::npos)
    return Error(res, 400, "\"player\" must be a name of 1 to " + std::to_string(config_.maxNameBytes) + " bytes");
  if (!replay.is_string()) return Error(res, 400, "\"replay\" must be the replay file in base64");
  std::optional<std::string> bytes = DecodeBase64(replay.get_ref<const std::string&>());
  if (!bytes) return Error(res, 400, "\"replay\" is not valid base64");
  // The header is checked here, cheaply; the run itself only by playing it.
  ReplayFormat::Decoded decoded = ReplayFormat::Decode(*bytes);
  if (!decoded.replay) return Error(res, 422, "replay refused: " + decoded.error);
  if (decoded.replay->frameTimes.size() > config_.maxFrames)
    return Error(res, 422, "replay refused: longer than " + std::to_string(config_.maxFrames) + " frames");
  Submission s;
  s.id = Sha256Hex(*bytes);
  s.player = player.get<std::string>();
  s.status = "queued";
  bool added = false;
  Submission standing = book_.AddIfNew(s, added);
  if (!added) return Reply(res, 200, ToJson(standing));
  if (!pool_->TryPush({s.id, s.player, decoded.replay->version, std::move(*bytes)})) {
    book_.Forget(s.id);
    return Error(res, 503, "the server is busy verifying; try again later");
  }
  Reply(res, 202, ToJson(s));
}

void LeaderboardServer::Verify(VerifyJob& job) {
  Submission s;
  s.id = job.id;
  s.player = job.player;
  Verdict v = verifier_.Verify(job.replay);
  if (!v.played) {
    s.status = "refused";
    s.reason = v.reason;
    book_.Update(s);
    return;
  }
  s.score = v.score;
  s.diamonds = v.diamonds;
  s.frames = v.frames;
  s.matchesRecording = v.matchesRecording;
  VerifiedRun run{job.id, job.player, v.score, v.diamonds, v.frames, job.version, Now()};
  switch (store_.Insert(run)) {
    case InsertResult::Stored:
      s.status = "verified";
      break;
    case InsertResult::Duplicate:
      s.status = "duplicate";
      s.reason = "this replay was submitted before";
      break;
    case InsertResult::Failed:
      s.status = "error";
      s.reason = "the run could not be stored: " + store_.error();
      break;
  }
  book_.Update(s);
}

bool LeaderboardServer::AllowRead(const httplib::Request& req, httplib::Response& res) {
  if (reads_.Allow(req.remote_addr)) return true;
  Error(res, 429, "too many requests; try again later");
  return false;
}

void LeaderboardServer::Status(const httplib::Request& req, httplib::Response& res) {
  if (!AllowRead(req, res)) return;
  std::optional<Submission> s = book_.Get(req.matches[1]);
  if (!s) return Error(res, 404, "no such submission (or it was long ago)");
  Reply(res, 200, ToJson(*s));
}

void LeaderboardServer::Top(const httplib::Request& req, httplib::Response& res) {
  if (!AllowRead(req, res)) return;
  int n = 10;
  if (req.has_param("n")) {
    std::string v = req.get_param_value("n");
    auto [ptr, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
    if (ec != std::errc() || ptr != v.data() + v.size() || n < 1 || n > config_.maxTop)
      return Error(res, 400, "n must be 1 to " + std::to_string(config_.maxTop));
  }
  std::optional<std::vector<BoardEntry>> board = store_.Top(n);
  if (!board) return Error(res, 503, "the board cannot be read now");
  json entries = json::array();
  for (const BoardEntry& e : *board) entries.push_back(ToJson(e));
  Reply(res, 200, {{"entries", entries}});
}

void LeaderboardServer::Rank(const httplib::Request& req, httplib::Response& res) {
  if (!AllowRead(req, res)) return;
  std::string player = req.get_param_value("player");
  if (player.empty() || player.size() > config_.maxNameBytes) return Error(res, 400, "player must be a name");
  std::optional<BoardEntry> e = store_.Rank(player);
  if (!e) return Error(res, 503, "the board cannot be read now");
  if (e->rank == 0) return Error(res, 404, "no verified run for this player");
  Reply(res, 200, ToJson(*e));
}

}  // namespace sb::server
