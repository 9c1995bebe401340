/*
 * Keeps finished runs in a queue, saved as a JSON list of base64 texts, and sends them signed to
 * the leaderboard server until it has decided each one. Submit and RetryNow only change state
 * under the mutex and wake the worker; the worker saves the queue, sends, fetches the top ten and
 * waits with a growing delay. The mutex guards the queue and the flags beside it, and is not held
 * during network or file work. Results reach the shared board, and the worker's errors the log,
 * through the main thread queue.
 */
#include "sdk/services/run_poster.h"

#include <httplib.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "engine/base64.h"
#include "engine/file_system.h"
#include "engine/json_file.h"
#include "sdk/services/sqlite_game_services.h"
#include "engine/log.h"
#include "engine/main_thread_queue.h"
#include "engine/utf8.h"
#include "engine/world.h"

namespace sb {
namespace {

using nlohmann::json;

constexpr auto kFirstBackoff = std::chrono::seconds(2);
constexpr auto kMaxBackoff = std::chrono::minutes(5);
constexpr size_t kMaxQueueFileBytes = size_t{64} << 20;
constexpr size_t kMaxNameFileBytes = 4096;

// The log is the main thread's: the worker's lines are written at the next frame.
void ErrorLater(std::string line) {
  MainThreadQueue::Post([line = std::move(line)] { Log::Error(line); });
}

// A name for a replay that is the same for the same bytes (FNV-1a, 64 bits): a run refused again
// after a restart is kept once.
std::string ReplayFileName(std::string_view bytes) {
  uint64_t h = 14695981039346656037ull;
  // Read as unsigned char: a negative char would be sign-extended and give another hash.
  for (unsigned char ch : bytes) h = (h ^ ch) * 1099511628211ull;
  char name[32];
  std::snprintf(name, sizeof name, "run-%016llx.replay", static_cast<unsigned long long>(h));
  return name;
}


}  // namespace

std::string RunPoster::Endpoint::Url() const {
  return (tls ? "https://" : "http://") + host + ":" + std::to_string(port);
}

httplib::Client RunPoster::Connect(const Endpoint& at, int connectSeconds, int readSeconds) {
  httplib::Client client(at.Url());
  client.set_connection_timeout(connectSeconds);
  client.set_read_timeout(readSeconds);
  if (at.tls) client.enable_server_certificate_verification(true);
  return client;
}

std::string RunPoster::NoAnswer(httplib::Error error) {
  switch (error) {
    case httplib::Error::SSLServerVerification:
      return "its certificate is not one this machine trusts (SSL_CERT_FILE can name another authority)";
    case httplib::Error::SSLConnection:
      return "no TLS connection could be made (is it an https server?)";
    default:
      return httplib::to_string(error);
  }
}

// Splits the address into scheme, host and port. After the scheme, "host:8080/" gives host and
// 8080. Without a port, https means 443 and http keeps the Endpoint's default.
std::optional<RunPoster::Endpoint> RunPoster::ParseUrl(const std::string& url) {
  Endpoint e;
  std::string rest;
  if (url.rfind("http://", 0) == 0) {
    rest = url.substr(7);
  } else if (url.rfind("https://", 0) == 0) {
    rest = url.substr(8);
    e.tls = true;
    e.port = 443;
  } else {
    return std::nullopt;
  }
  if (!rest.empty() && rest.back() == '/') rest.pop_back();
  size_t colon = rest.rfind(':');
  // Without a colon the position is npos, and substr takes the whole rest as the host.
  e.host = rest.substr(0, colon);
  if (colon != std::string::npos) {
    std::string port = rest.substr(colon + 1);
    auto [ptr, ec] = std::from_chars(port.data(), port.data() + port.size(), e.port);
    // The number must use up the whole text, so "80x", "80/path" and an empty port are refused, as
    // are 0 and 65536.
    if (ec != std::errc() || ptr != port.data() + port.size() || e.port < 1 || e.port > 65535) return std::nullopt;
  }
  // Letters, digits, dots and dashes only; this also refuses a path, a user name before an @ and a
  // bracketed IPv6 address.
  bool hostOk = !e.host.empty() && std::all_of(e.host.begin(), e.host.end(), [](char ch) {
    return std::isalnum(static_cast<unsigned char>(ch)) || ch == '.' || ch == '-';
  });
  if (!hostOk) return std::nullopt;
  return e;
}

// The signature covers the name and the raw replay bytes, not their base64 form. It is made at
// each sending, so a run queued under an old name goes out under the current one.
std::string RunPoster::SignedRun(const SigningKey& key, const std::string& player, std::string_view replayBytes) {
  return json{{"player", player},
              {"replay", EncodeBase64(replayBytes)},
              {"key", key.PublicKeyHex()},
              {"signature", key.SignHex(SigningKey::RunMessage(player, replayBytes))}}
      .dump();
}

PlayerNameChoice RunPoster::PlayerName(const std::filesystem::path& dataDir) {
  const std::filesystem::path file = dataDir / kNameFileName;
  // Repaired because the name ends up in JSON, whose dump throws on text that is not UTF-8.
  std::string account = utf8::Repaired(SqliteGameServices::LocalPlayerName());
  if (!files::Exists(file)) return {account, ""};
  std::string problem;
  std::optional<std::string> text = files::ReadAll(file, kMaxNameFileBytes, &problem);
  if (!text) {
    std::filesystem::path aside = files::KeepAside(file);
    Log::Error("The name file " + file.string() + " " + problem +
               (aside.empty() ? "" : "; kept aside as " + aside.string()) + "; runs are sent under the account's name \"" +
               account + "\"");
    return {account, ""};
  }
  // The first line with text, without the spaces around it.
  std::string_view rest = *text;
  while (!rest.empty()) {
    // Either character ends a line; a CRLF pair just adds an empty line, which is skipped below.
    size_t end = rest.find_first_of("\r\n");
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    size_t first = line.find_first_not_of(" \t"), last = line.find_last_not_of(" \t");
    if (first == std::string_view::npos) continue;
    std::string name(line.substr(first, last - first + 1));
    // The first line with text decides; later lines are not tried when it is bad.
    if (utf8::IsValid(name)) return {name, ""};
    Log::Error("The name in " + file.string() + " is not UTF-8 text (saved in another encoding?); save it as UTF-8: "
               "until then runs wait and are not sent");
    // The second value is the refusal that makes SendAll hold the runs back.
    return {account, "the name in player_name.txt is not UTF-8 text"};
  }
  return {account, ""};
}

RunPoster::RunPoster(RunPosterOptions options) : options_(std::move(options)) {
  endpoint_ = ParseUrl(options_.serverUrl).value_or(Endpoint{});
  std::string why;
  // Without a key the poster still runs: runs are queued and saved, and SendAll returns before
  // sending.
  key_ = SigningKey::LoadOrCreate(options_.queueFile.parent_path(), &why);
  if (!key_) Log::Error(why + ": runs wait on this machine");
  // Done before the worker starts, so the queue can be filled without the lock.
  Load();
  download_ = std::make_unique<ReplayDownload>(options_.serverUrl);
  worker_ = std::thread(InThisWorld([this] { Work(); }));
}

RunPoster::~RunPoster() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  worker_.join();
  // Catches a run submitted after the worker last saved. With the worker joined, no other Persist
  // can be writing the file.
  Persist();
}

void RunPoster::Load() {
  bool keptAside = false;
  std::optional<json> doc = ReadJsonDocument(options_.queueFile, &keptAside, kMaxQueueFileBytes);
  if (!doc) return;
  if (!doc->is_array()) {
    KeepBadJsonFile(options_.queueFile, "not a list of runs");
    return;
  }
  for (const json& run : *doc) {
    if (!run.is_string()) continue;
    // Oldest first: past the cap the oldest go, as Submit drops them.
    if (queue_.size() >= options_.maxQueued) queue_.pop_front();
    queue_.push_back(run.get<std::string>());
  }
  if (!queue_.empty()) Log::Info(std::to_string(queue_.size()) + " run(s) waiting to be sent to " + options_.serverUrl);
}

// Off the main thread but at the end: the file can be a megabyte and the frame must not wait for it.
void RunPoster::Persist() {
  json doc = json::array();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Nothing changed since the last save, so the file is left alone; Work calls this on every
    // turn.
    if (!dirty_) return;
    // Cleared together with the copying, under one lock: a Submit during the write sets it again
    // and the next Persist saves that run.
    dirty_ = false;
    for (const std::string& run : queue_) doc.push_back(run);
  }
  // A failed write is said once by the file layer, which keeps the runs for its next try.
  files::WriteAtomic(options_.queueFile, doc.dump() + "\n");
}

void RunPoster::Submit(std::string replayBytes) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // At the cap the oldest run gives way to the new one.
    if (queue_.size() >= options_.maxQueued) queue_.pop_front();
    queue_.push_back(EncodeBase64(replayBytes));
    dirty_ = true;
    // The flag outlives the notification, so a kick that comes while the worker is busy is seen at
    // its next wait.
    kicked_ = true;
  }
  wake_.notify_all();
}

void RunPoster::RetryNow() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    kicked_ = true;
  }
  wake_.notify_all();
}

size_t RunPoster::Pending() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return queue_.size();
}

void RunPoster::Work() {
  auto backoff = std::chrono::steady_clock::duration(kFirstBackoff);
  // Stays set through failed passes, so the board is fetched once the server answers again.
  bool fetch = true;  // the board is fetched at start and after each run decided
  while (true) {
    Persist();
    bool decided = false;
    bool failed = !SendAll(decided);
    fetch = fetch || decided;
    if (!failed && fetch) {
      FetchTop();
      fetch = false;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    if (stop_) return;
    // True also when the server answered but left runs undecided, or when they are held back for
    // want of a key or a name.
    bool waiting = failed || !queue_.empty();
    auto woken = [this] { return stop_ || kicked_; };
    if (waiting) {
      // Only a wait that ran its full time doubles the delay: 2, 4, 8 and so on to 256 seconds,
      // then 300, the cap.
      if (!wake_.wait_for(lock, backoff, woken)) backoff = std::min<std::chrono::steady_clock::duration>(backoff * 2, kMaxBackoff);
    } else {
      // With nothing queued there is no reason to retry, so the worker sleeps until a run, a
      // RetryNow or the end.
      wake_.wait(lock, woken);
    }
    if (kicked_) backoff = kFirstBackoff;
    // A kick also asks for a fresh board, even when no run gets decided.
    fetch = fetch || kicked_;
    kicked_ = false;
  }
}

// Makes one pass over the queue. False means the server gave no usable answer and Work should back
// off; true covers also having nothing to send or not being allowed to. decided is set once a run
// has left the queue.
bool RunPoster::SendAll(bool& decided) {
  std::deque<std::string> runs;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Works on a copy, so Submit is not blocked while requests are out.
    runs = queue_;
  }
  if (!key_ || runs.empty()) return true;
  // A refused name stays refused until the player writes another, which the next launch reads.
  if (!options_.nameRefusal.empty() || !nameRefused_.empty()) {
    Publish({.answered = true, .nameRefused = options_.nameRefusal.empty() ? nameRefused_ : options_.nameRefusal});
    return true;
  }
  bool nameTaken = false;
  std::string nameRefused;
  std::optional<std::string> refusal;  // set by the runs decided in this pass, the last one's
  for (const std::string& run : runs) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Looked at before each run, so the destructor waits for one request at most and not for the
      // whole queue.
      if (stop_) return true;
    }
    Sent sent = Send(run);
    if (sent == Sent::Failed) {
      Publish({.answered = false});
      // The remaining runs are not tried: each would wait for the same silent server.
      return false;
    }
    nameTaken = nameTaken || sent == Sent::NameTaken;
    if (sent == Sent::NameRefused) {
      nameRefused = nameRefused_;
      break;  // every run goes under the same name: the others would be refused alike
    }
    // Waiting runs and those whose name is taken stay queued and go again in a later pass.
    if (sent != Sent::Decided && sent != Sent::Refused) continue;
    // The last decided run wins: one refused and then one verified leaves an empty text, which
    // clears the message on the board.
    refusal = sent == Sent::Refused ? refusal_ : "";
    decided = true;
    std::lock_guard<std::mutex> lock(mutex_);
    // Looked up by value, since Submit may have dropped runs from the front meanwhile and shifted
    // the positions.
    auto it = std::find(queue_.begin(), queue_.end(), run);
    if (it != queue_.end()) queue_.erase(it);
    dirty_ = true;
  }
  // With no run decided, refusal is unset and the board keeps its earlier text.
  Publish({.answered = true, .nameTaken = nameTaken, .nameRefused = nameRefused, .refusal = refusal});
  // Saved at once, so that decided runs are not sent again if the program dies during the wait.
  Persist();
  return true;
}

RunPoster::Sent RunPoster::Send(const std::string& replay) {
  std::optional<std::string> bytes = DecodeBase64(replay);
  if (!bytes) return Sent::Decided;  // not a file any server could read: nothing to keep it for
  httplib::Client client = Connect(endpoint_, 3, 10);
  httplib::Result r = client.Post("/api/runs", SignedRun(*key_, options_.player, *bytes), "application/json");
  // No answer, a busy or failing server: keep the run for later, and say why once until one goes.
  if (!r || r->status == 429 || r->status >= 500) {
    if (!failureSaid_)
      ErrorLater("Runs cannot be sent to " + options_.serverUrl + " (" +
                 (r ? "it answered " + std::to_string(r->status) : NoAnswer(r.error())) +
                 "); they wait and are sent later");
    failureSaid_ = true;
    return Sent::Failed;
  }
  // Any other answer ends the outage, so the next one is logged again.
  failureSaid_ = false;
  if (r->status == 409) return Sent::NameTaken;
  // Parsed without exceptions; a body that is not JSON leaves status and error empty, and the run
  // then waits.
  json answer = json::parse(r->body, nullptr, false);
  std::string status = answer.is_object() && answer.contains("status") && answer["status"].is_string()
                           ? answer["status"].get<std::string>()
                           : "";
  std::string error = answer.is_object() && answer.contains("error") && answer["error"].is_string()
                          ? answer["error"].get<std::string>()
                          : "";
  // The name, not the run: sent again, it would be refused for ever.
  if (r->status == 400 && error.rfind("\"player\"", 0) == 0) {
    // Said only for the first refusal; once nameRefused_ is set, SendAll stops before sending
    // anything.
    if (nameRefused_.empty())
      ErrorLater("The leaderboard server refuses the name \"" + options_.player + "\" (" + error + "): write another in " +
                 (options_.queueFile.parent_path() / kNameFileName).string() + "; the runs wait until then");
    nameRefused_ = error;
    return Sent::NameRefused;
  }
  // A duplicate is one the server already has, as when its first answer got lost, so the run is
  // done with.
  if (status == "verified" || status == "duplicate") return Sent::Decided;
  if (status == "refused") {
    // Without a reason the start of the body stands in; the cut at 200 bytes can split a
    // character, hence the repair.
    refusal_ = answer.is_object() && answer.contains("reason") && answer["reason"].is_string()
                   ? answer["reason"].get<std::string>()
                   : utf8::Repaired(r->body.substr(0, 200));
    KeepRefused(*bytes);
    ErrorLater("The leaderboard server refused a run: " + refusal_ + "; its replay is kept in " +
               (options_.queueFile.parent_path() / kRefusedFolderName).string());
    return Sent::Refused;
  }
  // Queued, or an answer we cannot read: the run stays until the server has decided it.
  if (r->status >= 400) ErrorLater("The leaderboard server did not take a run (" + std::to_string(r->status) + "): " + r->body);
  return Sent::Waiting;
}

// The newest kMaxRefusedKept are kept; a write that fails is said by the file layer.
void RunPoster::KeepRefused(std::string_view replayBytes) const {
  const std::filesystem::path folder = options_.queueFile.parent_path() / kRefusedFolderName;
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  // The name comes from the bytes, so the same replay overwrites its earlier copy.
  if (!files::WriteAtomic(folder / ReplayFileName(replayBytes), replayBytes)) return;
  std::vector<std::pair<std::filesystem::file_time_type, std::filesystem::path>> kept;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    if (entry.is_regular_file(ec) && entry.path().extension() == ".replay") kept.emplace_back(entry.last_write_time(ec), entry.path());
  }
  if (kept.size() <= kMaxRefusedKept) return;
  // Pairs sort by time first, so the oldest files lead and are the ones removed: with a cap of 10,
  // 12 files lose the first two.
  std::sort(kept.begin(), kept.end());
  for (size_t i = 0; i + kMaxRefusedKept < kept.size(); ++i) std::filesystem::remove(kept[i].second, ec);
}

void RunPoster::FetchTop() {
  httplib::Client client = Connect(endpoint_, 3, 10);
  httplib::Result r = client.Get("/api/top?n=10");
  // No answer or another status gives a null value, which fails the object test below like a
  // malformed body.
  json doc = r && r->status == 200 ? json::parse(r->body, nullptr, false) : json();
  if (!doc.is_object() || !doc.contains("entries") || !doc["entries"].is_array()) return Publish({.answered = false});
  std::vector<LeaderboardEntry> top;
  for (const json& e : doc["entries"]) {
    // An entry with a missing or mistyped field is skipped and the rest of the board still shown.
    if (!e.is_object() || !e.contains("rank") || !e.contains("player") || !e.contains("score")) continue;
    const json& rank = e["rank"];
    const json& player = e["player"];
    const json& score = e["score"];
    if (!rank.is_number_integer() || !player.is_string() || !score.is_number_integer()) continue;
    // The id is optional: a missing one becomes null here and an empty text in the entry.
    const json& id = e.contains("id") ? e["id"] : json();
    top.push_back({rank.get<int>(), player.get<std::string>(), score.get<int64_t>(), 0,
                   id.is_string() ? id.get<std::string>() : ""});
  }
  Publish({.answered = true, .top = std::move(top)});
}

// Fields left unset in the update keep their value on the board, so FetchTop does not wipe a name
// refusal that SendAll published just before.
void RunPoster::Publish(BoardUpdate update) {
  // The board is shared, not this poster, so work still queued when the poster goes is harmless.
  MainThreadQueue::Post([board = board_, u = std::move(update)] {
    board->answered = u.answered;
    if (u.nameTaken) board->nameTaken = *u.nameTaken;
    if (u.nameRefused) board->nameRefused = *u.nameRefused;
    if (u.refusal) board->refusal = *u.refusal;
    // Counts failures in a row; any answered update starts it over.
    board->failedTries = u.answered ? 0 : board->failedTries + 1;
    // A failed fetch carries no list, so the last one fetched stays on show.
    if (u.top) board->top = *u.top;
  });
}

}  // namespace sb
