#include "server/leaderboard_server.h"

#include <unistd.h>

#include <charconv>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <random>
#include <thread>

#include "replay/replay_format.h"
#include "replay/run_rules.h"
#include "signing/signing_key.h"
#include "server/arrival_check.h"
#include "server/encoding.h"
#include "server/player_name.h"
#include "server/run_identity.h"
#include "server/run_review.h"

namespace sb::server {

namespace {

using nlohmann::json;

// A lease outlives the longest re-play twice over; a verifier past it is taken to be dead.
constexpr int kMaxAttempts = 5;
// Fresh replayers that may fail on one run (die, run out of time, not start) before it is an
// "error" the game sends again: the run is never refused for the server's trouble.
constexpr int kReplayerFailures = 3;
constexpr double kRetryDelays[] = {0.05, 0.2, 0.5, 1, 2};
// How often the door's view of the store (can it write, how much is queued) is brought up to date.
constexpr auto kProbeEvery = std::chrono::milliseconds(500);
constexpr double kSecondsPerDay = 86400;

void Reply(HttpResponse& res, int status, const json& body) {
  res.status = status;
  // Names come from parsed JSON (valid UTF-8); a name from a query string may not be, so never throw on one.
  res.SetContent(body.dump(-1, ' ', false, json::error_handler_t::replace), "application/json");
}

void Error(HttpResponse& res, int status, const std::string& why) { Reply(res, status, {{"error", why}}); }

// Busy or failing for now: the client is told when to come back.
void Busy(HttpResponse& res, int status, const std::string& why, int seconds) {
  Error(res, status, why);
  res.SetHeader("Retry-After", std::to_string(seconds));
}

json ToJson(const Submission& s) {
  json j = {{"id", s.id}, {"player", s.player}, {"status", s.status}};
  // Judge fills the score and counts for refused runs too, so they are sent only once verified and
  // cannot pass for a ranked result. The public key is left out in every case.
  if (s.status == "verified") {
    j["score"] = s.score;
    j["diamonds"] = s.diamonds;
    j["frames"] = s.frames;
    j["matchesRecording"] = s.matchesRecording;
  }
  if (!s.reason.empty()) j["reason"] = s.reason;
  return j;
}

json ToJson(const BoardEntry& e) {
  return {{"rank", e.rank}, {"player", e.player}, {"score", e.score}, {"diamonds", e.diamonds}, {"id", e.id}};
}

bool WellFormedId(const std::string& id) {
  return id.size() == 64 && id.find_first_not_of("0123456789abcdef") == std::string::npos;
}

int64_t NowMillis() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

int64_t Now() { return NowMillis() / 1000; }

HttpLimits Limits(const ServerConfig& c) {
  HttpLimits l;
  l.maxBodyBytes = c.maxBodyBytes;
  l.headSeconds = c.headSeconds;
  l.bodySeconds = c.bodySeconds;
  l.idleSeconds = c.idleSeconds;
  l.minBodyBytesPerSecond = c.minBodyBytesPerSecond;
  l.maxBufferedBytes = c.maxBufferedBytes;
  l.addressBufferedBytes = c.addressBufferedBytes;
  l.perAddress = c.connectionsPerAddress;
  l.perNetwork = c.connectionsPerNetwork;
  l.maxConnections = c.maxConnections;
  l.threads = c.httpThreads;
  return l;
}

TrustedProxies Proxies(const std::vector<std::string>& texts) {
  TrustedProxies proxies;
  for (const std::string& t : texts) proxies.Add(t);  // checked when the flags were read
  return proxies;
}

// Host and process id can both come back after a restart, as in a container; the random part keeps
// a new process from passing for the owner of an old one's leases.
std::string OwnerName() {
  char host[128] = {};
  // One byte short of the zeroed buffer, so a host name cut to fit still ends in a NUL.
  gethostname(host, sizeof host - 1);
  std::random_device random;
  return std::string(host) + ":" + std::to_string(getpid()) + ":" + std::to_string(random());
}

// The log line's path: never a control character from a hostile request.
std::string Printable(std::string text) {
  // The cast matters where char is signed: UTF-8 bytes from 0x80 up would be negative, count as
  // below 0x20 and turn into '?'.
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return text;
}

// The result points into body, which must outlive it unchanged. A missing field and one of another
// type both give null.
const std::string* StringField(const json& body, const char* name) {
  auto it = body.find(name);
  return it != body.end() && it->is_string() ? &it->get_ref<const std::string&>() : nullptr;
}

// The key that signs a run must be the key it was played with (recorded in the replay, lowercase
// hex as the signature check accepts it).
std::string KeyRefusal(const Replay& replay, const std::string& keyHex) {
  if (replay.publicKey.empty())
    return "the run was played without a key: only runs played with the key that sends them are ranked";
  // The comparison is of text, so keyHex has to be lowercase: "AB" would not match "ab". An empty
  // result means the keys agree.
  const auto* bytes = reinterpret_cast<const unsigned char*>(replay.publicKey.data());
  if (LowerHex(bytes, replay.publicKey.size()) != keyHex) return "the run was not played with this key";
  return "";
}

}  // namespace

LeaderboardServer::LeaderboardServer(const ServerConfig& config, RunStore& store, RateLimiter::Clock clock)
    : config_(config),
      store_(store, metrics_),
      verifier_(config.replayer, {config.verifySeconds, config.runsPerReplayer}),
      submits_(config.submitPerSecond, config.submitBurst, clock),
      reads_(config.readPerSecond, config.readBurst, clock),
      addressBytes_(config.addressBytesPerDay / kSecondsPerDay, config.addressBytesPerDay, clock),
      keyBytes_(config.keyBytesPerDay / kSecondsPerDay, config.keyBytesPerDay, clock),
      owner_(OwnerName()),
      crossOrigin_(config.allowOrigins),
      http_(std::make_unique<HttpService>(Limits(config))) {
  DeclareMetrics();
  verifier_.SetRetiredCounter([this](const char* why) { metrics_.Add("switchback_replayer_restarts_total", why); });
  http_->SetRefusalCounter([this](const char* why) { metrics_.Add("switchback_refused_requests_total", why); });
  pool_ = std::make_unique<VerifyPool>(config.workers, config.pollSeconds, [this] { return VerifyOne(); });
  http_->SetErrorBody([](HttpResponse& res, const std::string& why) { Error(res, res.status, why); });
  http_->SetScreen([this](const HttpRequest& head, HttpResponse& refusal) { return Screen(head, refusal); });
  // A refusal at the head or by a limit names the allowed page too: its scripts can then tell it
  // from a lost connection.
  http_->SetFinish([this](const HttpRequest& req, HttpResponse& res) { crossOrigin_.Allow(req, res); });
  http_->TrustProxies(Proxies(config.trustedProxies));
  http_->SetLogger([](const HttpRequest& req, const HttpResponse& res, double ms) {
    std::fprintf(stderr, "%s %s %s %d %.1f ms\n", req.remoteAddr.empty() ? "-" : req.remoteAddr.c_str(),
                 Printable(req.method).c_str(), Printable(req.path).c_str(), res.status, ms);
  });
  Routes();
}

LeaderboardServer::~LeaderboardServer() { Stop(); }

bool LeaderboardServer::Start() {
  std::string why;
  if (!http_->Bind(config_.host, config_.port, why)) {
    error_ = "cannot listen on " + config_.host + ":" + std::to_string(config_.port) + ": " + why +
             (why.find("in use") == std::string::npos ? "" : " (is another server running?)");
    return false;
  }
  port_ = http_->port();
  if (!BindMetrics()) return false;
  ProbeStore();
  watching_ = true;
  watcher_ = std::thread([this] { WatchStore(); });
  http_->Start();
  if (metricsHttp_) metricsHttp_->Start();
  started_ = true;
  pool_->Wake();  // work a previous run of the service left queued
  return true;
}

void LeaderboardServer::Stop() {
  if (stopped_) return;
  stopped_ = true;
  pool_->Stop();
  store_.Release(owner_);
  if (started_) http_->Stop();
  if (started_ && metricsHttp_) metricsHttp_->Stop();
  {
    std::lock_guard lock(probeMutex_);
    watching_ = false;
  }
  watchWake_.notify_all();
  if (watcher_.joinable()) watcher_.join();
}

void LeaderboardServer::Routes() {
  // Each answer names the allowed page that asked, and each path answers that page's preflight.
  auto route = [this](const char* method, const char* path, std::function<void(const HttpRequest&, HttpResponse&)> handler) {
    http_->Route(method, path, [this, handler](const HttpRequest& q, HttpResponse& r) {
      handler(q, r);
      crossOrigin_.Allow(q, r);
    });
    if (crossOrigin_.Enabled())
      http_->Route("OPTIONS", path, [this](const HttpRequest& q, HttpResponse& r) { crossOrigin_.Preflight(q, r); });
  };
  auto member = [this](void (LeaderboardServer::*handler)(const HttpRequest&, HttpResponse&)) {
    return [this, handler](const HttpRequest& q, HttpResponse& r) { (this->*handler)(q, r); };
  };
  route("POST", "/api/runs", member(&LeaderboardServer::Submit));
  route("GET", "/api/runs/*", member(&LeaderboardServer::Status));
  route("GET", "/api/top", member(&LeaderboardServer::Top));
  route("GET", "/api/rank", member(&LeaderboardServer::Rank));
  route("GET", "/api/health", [this](const HttpRequest&, HttpResponse& r) { Health(r); });
  if (config_.metricsPort < 0)
    http_->Route("GET", "/metrics", [this](const HttpRequest&, HttpResponse& r) { ServeMetrics(r); });
  else
    metricsHttp_ = MetricsService();
}

std::unique_ptr<HttpService> LeaderboardServer::MetricsService() {
  HttpLimits limits = Limits(config_);
  limits.threads = 1;
  limits.maxBodyBytes = 1024;
  auto service = std::make_unique<HttpService>(limits);
  // Rate-limited as reads are: a scrape costs what a read does.
  service->SetScreen([this](const HttpRequest& head, HttpResponse& refusal) { return Screen(head, refusal); });
  service->SetErrorBody([](HttpResponse& res, const std::string& why) { Error(res, res.status, why); });
  service->SetRefusalCounter([this](const char* why) { metrics_.Add("switchback_refused_requests_total", why); });
  service->Route("GET", "/metrics", [this](const HttpRequest&, HttpResponse& r) { ServeMetrics(r); });
  return service;
}

bool LeaderboardServer::BindMetrics() {
  std::string why;
  if (!metricsHttp_) return true;
  if (!metricsHttp_->Bind(config_.metricsHost, config_.metricsPort, why)) {
    error_ = "cannot serve metrics on " + config_.metricsHost + ":" + std::to_string(config_.metricsPort) + ": " + why;
    return false;
  }
  metricsPort_ = metricsHttp_->port();
  return true;
}

void LeaderboardServer::DeclareMetrics() {
  metrics_.DeclareGauge("switchback_queue_depth", "Submissions waiting to be verified.");
  metrics_.DeclareGauge("switchback_store_writable", "1 while the store can take a write, else 0.");
  metrics_.DeclareCounter("switchback_verdicts_total", "Verdicts recorded, by kind.", "verdict",
                          {"verified", "refused", "error", "name-taken"});
  // Most runs re-play in well under a second; the time limit (--verify-seconds) is 10 s by default.
  metrics_.DeclareHistogram("switchback_verification_seconds", "Time one verification took, re-play included.", "",
                            {0.01, 0.025, 0.05, 0.1, 0.25, 0.5, 1, 2.5, 5, 10, 30});
  metrics_.DeclareCounter("switchback_replayer_restarts_total",
                          "Replayer processes let go, to be replaced by a fresh one, by why.", "reason",
                          {"retired", "died", "timed_out", "answered_nonsense", "found_dead"});
  metrics_.DeclareCounter("switchback_refused_requests_total",
                          "Requests refused by the server's limits or its own state, by reason.", "reason",
                          {"read_rate", "submit_rate", "address_bytes", "key_bytes", "queue_full", "store_unwritable"});
}

void LeaderboardServer::Refuse(HttpResponse& res, const char* reason, int status, const std::string& why,
                               int retrySeconds) {
  metrics_.Add("switchback_refused_requests_total", reason);
  Busy(res, status, why, retrySeconds);
}

void LeaderboardServer::ServeMetrics(HttpResponse& res) {
  metrics_.Set("switchback_queue_depth", static_cast<double>(waiting_.load()));
  metrics_.Set("switchback_store_writable", storeWritable_ ? 1 : 0);
  res.SetContent(metrics_.Render(), "text/plain; version=0.0.4; charset=utf-8");
}

bool LeaderboardServer::Screen(const HttpRequest& head, HttpResponse& res) {
  if (head.method == "GET" && head.path != "/api/health") {
    if (reads_.Allow(head.limitKey)) return true;
    Refuse(res, "read_rate", 429, "too many requests; try again later", 1);
    return false;
  }
  if (head.method != "POST" || head.path != "/api/runs") return true;
  // The server's own state first: a client is not charged for a refusal that is not its doing.
  if (!storeWritable_) {
    Refuse(res, "store_unwritable", 503, "the store cannot take a run now: " + StoreProblem(), 5);
    return false;
  }
  if (waiting_ >= static_cast<int64_t>(config_.queueCapacity)) {
    Refuse(res, "queue_full", 503, "the server is busy verifying; try again later", 10);
    return false;
  }
  if (!submits_.Allow(head.limitKey)) {
    Refuse(res, "submit_rate", 429, "too many submissions; try again later", 1);
    return false;
  }
  if (double wait = addressBytes_.Take(head.limitKey, static_cast<double>(head.contentLength)); wait > 0) {
    Refuse(res, "address_bytes", 429, "this address has sent its share of bytes for the day; try again later",
           static_cast<int>(std::ceil(wait)));
    return false;
  }
  return true;
}

void LeaderboardServer::Submit(const HttpRequest& req, HttpResponse& res) {
  if (!IsJsonMediaType(req.GetHeaderValue("Content-Type")))
    return Error(res, 415, "the body must be application/json");
  json body = json::parse(req.body, nullptr, false);
  if (body.is_discarded() || !body.is_object()) return Error(res, 400, "the body is not a JSON object");
  const std::string* player = StringField(body, "player");
  const std::string* replay = StringField(body, "replay");
  const std::string* key = StringField(body, "key");
  const std::string* signature = StringField(body, "signature");
  if (!player) return Error(res, 400, "\"player\" must be a name");
  PlayerName name = CheckPlayerName(*player, config_.maxNameChars);
  // Said apart from other bad requests: the game asks its player for another name.
  if (!name.refusal.empty())
    return Reply(res, 400, {{"error", "\"player\": " + name.refusal}, {"status", "name-refused"}, {"reason", name.refusal}});
  if (!replay) return Error(res, 400, "\"replay\" must be the replay file in base64");
  std::optional<std::string> bytes = DecodeBase64(*replay);
  if (!bytes) return Error(res, 400, "\"replay\" is not valid base64");
  if (!key || !signature || !SigningKey::Verify(*key, SigningKey::RunMessage(*player, *bytes), *signature))
    return Error(res, 403, "\"signature\" is not the \"key\"'s signature of this player's run");
  // Charged once the signature shows the key is the sender's: nobody can spend another's share.
  if (double wait = keyBytes_.Take(*key, static_cast<double>(req.body.size())); wait > 0)
    return Refuse(res, "key_bytes", 429, "this key has sent its share of bytes for the day; try again later",
                  static_cast<int>(std::ceil(wait)));
  // The header is checked here, cheaply; the run itself only by playing it.
  ReplayFormat::Decoded decoded = ReplayFormat::Decode(*bytes);
  // Refused for good, said as a verdict: a game keeps sending a run until one comes.
  auto refuseReplay = [&](const std::string& why) {
    Reply(res, 422, {{"error", "replay refused: " + why}, {"status", "refused"}, {"reason", why}});
  };
  if (!decoded.replay) return refuseReplay(decoded.error);
  if (decoded.replay->frameTimes.size() > config_.maxFrames)
    return refuseReplay("longer than " + std::to_string(config_.maxFrames) + " frames");
  // Before anything is stored: a copy sent under another key must not stand in the way of the
  // player's own send. (Re-keyed copies are refused by their re-play: they play another run.)
  // Refused for good ("refused"): no later send of these bytes under this key can be ranked, so the
  // game stops keeping it.
  if (std::string why = KeyRefusal(*decoded.replay, *key); !why.empty())
    return Reply(res, 403, {{"error", why}, {"status", "refused"}, {"reason", why}});
  NewSubmission n;
  // Signed as sent; kept as the board keeps names, so one name in two spellings is one name.
  n.submission = {RunIdentity(*decoded.replay), name.text, *key, "queued"};
  int64_t arrival = NowMillis();
  std::optional<std::string> why = RunRules::Refusal(*decoded.replay);
  if (!why) why = ArrivalRefusal(*decoded.replay, arrival);
  if (why) {
    n.submission.status = "refused";
    n.submission.reason = *why;
  }
  n.bytesHash = Sha256Hex(*bytes);
  n.version = decoded.replay->version;
  n.replay = std::move(*bytes);
  n.submittedAt = arrival / 1000;
  Admitted a = store_.Admit(n);
  switch (a.kind) {
    case Admission::Failed:
      storeWritable_ = false;  // until the next probe finds otherwise: the next senders learn it at once
      return Refuse(res, "store_unwritable", 503, "the store cannot take the run now: " + store_.error(), 5);
    case Admission::NameTaken:
      return Reply(res, 409, {{"error", "the name \"" + name.text + "\", or one that looks like it, belongs to another player"},
                              {"status", "name-taken"}});
    case Admission::TooManyNames:
      return Reply(res, 409, {{"error", "this player has " + std::to_string(kNamesPerKey) +
                                            " names already: send the run under one of them"},
                              {"status", "name-taken"}});
    case Admission::Standing:
      // Another key sent this run first: it is theirs, and the name they sent it under is not told.
      if (a.standing.publicKey != *key)
        return Reply(res, 200, {{"id", a.standing.id}, {"status", "duplicate"},
                                {"reason", "this run was sent before by another player"}});
      return Reply(res, 200, ToJson(a.standing));
    case Admission::Added:
      break;
  }
  if (n.submission.status == "refused") {
    metrics_.Add("switchback_verdicts_total", "refused");
    std::fprintf(stderr, "run %s refused: %s\n", n.submission.id.c_str(), n.submission.reason.c_str());
    json j = ToJson(a.standing);
    j["error"] = "replay refused: " + n.submission.reason;
    return Reply(res, 422, j);
  }
  {
    std::lock_guard lock(probeMutex_);
    ++waiting_;
    ++admitted_;
  }
  pool_->Wake();
  Reply(res, 202, ToJson(a.standing));
}

bool LeaderboardServer::VerifyOne() {
  Claimed c = store_.Claim(owner_, Now(), static_cast<int64_t>(config_.verifySeconds * 2) + 5);
  if (!c.ok) {
    std::fprintf(stderr, "cannot take work from the store: %s\n", store_.error().c_str());
    return false;
  }
  if (!c.lease) return false;
  Submission verdict;
  if (c.lease->attempts > kMaxAttempts) {
    verdict = {c.lease->id, c.lease->player, "", "error"};
    verdict.reason = "no verifier finished this run in " + std::to_string(kMaxAttempts) + " attempts; send it again";
  } else {
    auto start = std::chrono::steady_clock::now();
    Verdict v = verifier_.Verify(c.lease->replay);
    metrics_.Observe("switchback_verification_seconds", "",
                     std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (v.failed && c.lease->failures + 1 < kReplayerFailures) {
      GiveBack(*c.lease, v.reason);
      return true;
    }
    verdict = Judge(*c.lease, v);
  }
  Record(*c.lease, verdict);
  return true;
}

// Back in the queue, at once: the next worker to look (this one, as likely as not) plays it in a
// fresh replayer. If the store cannot take it back, the lease runs out and it comes back anyway.
void LeaderboardServer::GiveBack(const Lease& lease, const std::string& why) {
  FinishResult result = store_.GiveBack(owner_, lease.id);
  std::fprintf(stderr, "run %s back in the queue (replayer failure %lld of %d: %s)%s\n", lease.id.c_str(),
               static_cast<long long>(lease.failures + 1), kReplayerFailures, why.c_str(),
               result == FinishResult::Failed ? " (not recorded)" : "");
}

Submission LeaderboardServer::Judge(const Lease& lease, const Verdict& v) {
  Submission s{lease.id, lease.player, "", "refused"};
  if (v.failed) {
    s.status = "error";
    s.reason = "the server could not re-play the run (" + v.reason + "); send it again";
    return s;
  }
  s.score = v.score;
  s.diamonds = v.diamonds;
  s.frames = v.frames;
  s.matchesRecording = v.matchesRecording;
  if (!v.played)
    s.reason = v.reason;
  else if (!v.ended)
    s.reason = "the run did not end: the ball never fell";
  else if (v.framesAfterFall > 0)
    s.reason = "the replay goes on for " + std::to_string(v.framesAfterFall) + " frames after the ball fell";
  else if (!v.matchesRecording)
    s.reason = "the re-play does not match its recording";
  else
    s.status = "verified";
  if (s.status == "verified") {
    s.measures = v.taps;
    if (RunReview::NoPersonCouldPlay(v.taps)) s.board = Boards::kReview;
  }
  return s;
}

// A failed store operation is tried again; if the store stays down the lease runs out and the run
// is verified again, by this server or another, once it is back.
void LeaderboardServer::Record(const Lease& lease, const Submission& verdict) {
  FinishResult result = FinishResult::Failed;
  for (double delay : kRetryDelays) {
    result = store_.Finish(owner_, verdict, lease.version);
    if (result != FinishResult::Failed) break;
    std::fprintf(stderr, "run %s: cannot record its verdict: %s\n", lease.id.c_str(), store_.error().c_str());
    std::this_thread::sleep_for(std::chrono::duration<double>(delay));
  }
  if (result == FinishResult::Done || result == FinishResult::NameTaken)
    metrics_.Add("switchback_verdicts_total", result == FinishResult::NameTaken ? "name-taken" : verdict.status);
  const char* outcome = result == FinishResult::Done        ? ""
                        : result == FinishResult::NameTaken ? " (recorded as name-taken: another key's name, or a fourth)"
                        : result == FinishResult::LeaseLost ? " (lease lost)"
                                                            : " (not recorded)";
  std::fprintf(stderr, "run %s %s%s%s%s%s\n", lease.id.c_str(), verdict.status.c_str(),
               verdict.status == "verified" ? (" " + std::to_string(verdict.score)).c_str() : "",
               verdict.board == Boards::kReview ? (" under review: " + verdict.measures).c_str() : "",
               verdict.reason.empty() ? "" : (": " + verdict.reason).c_str(), outcome);
}

void LeaderboardServer::Status(const HttpRequest& req, HttpResponse& res) {
  const std::string& path = req.matches[1];
  constexpr std::string_view kReplay = "/replay";
  if (path.size() > kReplay.size() && path.compare(path.size() - kReplay.size(), kReplay.size(), kReplay) == 0)
    return ServeReplay(req, res, path.substr(0, path.size() - kReplay.size()));
  if (!WellFormedId(path)) return Error(res, 404, "no such submission");
  std::optional<Submission> s = store_.Find(path);
  std::optional<std::string> board = s && s->status == "verified" ? store_.BoardOf(path) : std::string();
  if (!s || !board) return Busy(res, 503, "the store cannot be read now", 5);
  if (s->id.empty()) return Error(res, 404, "no such submission");
  json j = ToJson(*s);
  if (!board->empty()) j["board"] = *board;
  if (*board == Boards::kReview) j["note"] = "under review: ranked apart until the operator has watched it";
  if (*board == Boards::kHidden) j["note"] = "hidden: the operator took this run off the board after review";
  Reply(res, 200, j);
}

// A verified run's file, for watching: the same id is always the same run, so clients and caches
// may keep it; the tag lets them ask again cheaply.
void LeaderboardServer::ServeReplay(const HttpRequest& req, HttpResponse& res, const std::string& id) {
  if (!WellFormedId(id)) return Error(res, 404, "no such run");
  std::optional<StoredReplay> replay = store_.ReplayOf(id);
  if (!replay) return Busy(res, 503, "the store cannot be read now", 5);
  if (replay->bytes.empty()) return Error(res, 404, "no verified run on the board has this id");
  std::string etag = "\"" + replay->etag + "\"";
  res.SetHeader("ETag", etag);
  res.SetHeader("Cache-Control", "public, max-age=3600");
  if (req.GetHeaderValue("If-None-Match") == etag) {
    res.status = 304;
    return;
  }
  res.status = 200;
  res.SetContent(std::move(replay->bytes), "application/octet-stream");
}

void LeaderboardServer::Top(const HttpRequest& req, HttpResponse& res) {
  int n = 10;
  if (req.HasParam("n")) {
    std::string v = req.GetParamValue("n");
    auto [ptr, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
    if (ec != std::errc() || ptr != v.data() + v.size() || n < 1 || n > config_.maxTop)
      return Error(res, 400, "n must be 1 to " + std::to_string(config_.maxTop));
  }
  std::string which = req.HasParam("board") ? req.GetParamValue("board") : Boards::kMain;
  if (which != Boards::kMain && which != Boards::kReview) return Error(res, 400, "board must be main or review");
  std::optional<std::vector<BoardEntry>> board = which == Boards::kMain ? store_.Top(n) : store_.ReviewTop(n);
  if (!board) return Busy(res, 503, "the board cannot be read now", 5);
  json entries = json::array();
  for (const BoardEntry& e : *board) entries.push_back(ToJson(e));
  Reply(res, 200, {{"board", which}, {"entries", entries}});
}

void LeaderboardServer::Rank(const HttpRequest& req, HttpResponse& res) {
  PlayerName name = CheckPlayerName(req.GetParamValue("player"), config_.maxNameChars);
  if (!name.refusal.empty()) return Error(res, 400, "player must be a name");
  std::optional<BoardEntry> e = store_.Rank(name.text);
  if (!e) return Busy(res, 503, "the board cannot be read now", 5);
  if (e->rank == 0) return Error(res, 404, "no verified run for this player");
  Reply(res, 200, ToJson(*e));
}

// Healthy means a submission sent now would be stored: a load balancer that reads 503 here stops
// sending before the players' runs are turned away.
void LeaderboardServer::Health(HttpResponse& res) {
  ProbeStore();
  if (!storeWritable_) {
    Reply(res, 503, {{"ok", false}, {"error", "the store cannot take a write: " + StoreProblem()}});
    res.SetHeader("Retry-After", "5");
    return;
  }
  Reply(res, 200, {{"ok", true}, {"queued", waiting_.load()}});
}

void LeaderboardServer::ProbeStore() {
  uint64_t admittedBefore = 0;
  {
    std::lock_guard lock(probeMutex_);
    admittedBefore = admitted_;
  }
  bool writable = store_.CanWrite();
  std::optional<int64_t> waiting = writable ? store_.Waiting() : std::nullopt;
  std::lock_guard lock(probeMutex_);
  if (waiting && admitted_ == admittedBefore) waiting_ = *waiting;
  storeWritable_ = writable && waiting;
  storeProblem_ = storeWritable_ ? "" : store_.error();
}

std::string LeaderboardServer::StoreProblem() {
  std::lock_guard lock(probeMutex_);
  return storeProblem_;
}

void LeaderboardServer::WatchStore() {
  std::unique_lock lock(probeMutex_);
  while (watching_) {
    watchWake_.wait_for(lock, kProbeEvery);
    if (!watching_) break;
    lock.unlock();
    ProbeStore();
    lock.lock();
  }
}

}  // namespace sb::server
