// Load on a running switchback-server over loopback: submits distinct full-length replays from
// several threads, reads the board meanwhile, and samples the server's memory as it goes.
//   sb_server_load --port P --pid PID --replay FILE --key-dir DIR [--submissions N] [--senders N]
//                  [--workers N] [--attack 1]
// (DIR: the data folder of the installation that played the run, `switchback sim --signed`)
// Prints verified submissions per second against what the workers could do at best (this
// machine's in-process re-play rate), read latency p50/p99 and the server's RSS. With --attack 1
// it sends N honest runs with no attack and then under each attack in turn, from other addresses,
// and prints the honest submissions' latency and verified runs per second under each.
#include <httplib.h>

#include <algorithm>
#include <csignal>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sqlite3.h>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "replay/replay_format.h"
#include "sdk/services/run_poster.h"
#include "server/run_store.h"
#include "server/server_config.h"
#include "signing/signing_key.h"
#include "tools/attack_crowd.h"
#include "tools/replay_rate.h"

namespace {

using Clock = std::chrono::steady_clock;
using nlohmann::json;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

long RssKiB(int pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  return -1;
}

// The same run with a different unused preference each time: a new replay the server must play in
// full, and that plays as recorded (the preferences the game reads are kept: a best score would
// skip the first-run tutorial the recording played). Signed as the game signs its runs. A refused
// one has a first frame longer than any window gives: the rules refuse it before it is played.
std::string Variant(const sb::Replay& base, int i, const sb::SigningKey& key, bool refused = false) {
  sb::Replay r = base;
  if (refused) r.frameTimes[0] = 1.0f;
  json prefs = json::parse(r.prefs.empty() ? "{}" : r.prefs, nullptr, false);
  if (!prefs.is_object()) prefs = json::object();
  prefs["ints"]["loadTestRun"] = i;
  r.prefs = prefs.dump();
  return sb::RunPoster::SignedRun(key, "load-" + std::to_string(i % sb::server::kNamesPerKey), sb::ReplayFormat::Encode(r));
}

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

struct Options {
  int port = 8080, pid = 0, submissions = 10'000, senders = 8, workers = 0, attack = 0;
  std::string replayFile, keyDir, db;
};

// The SQLite store's bytes on disk, once its write-ahead log is folded in (the log grows by
// megabytes before the server folds it, whatever is kept).
long long StoreBytes(const std::string& db) {
  sqlite3* handle = nullptr;
  if (sqlite3_open_v2(db.c_str(), &handle, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    sqlite3_busy_timeout(handle, 5000);
    sqlite3_exec(handle, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
  }
  sqlite3_close(handle);
  long long bytes = 0;
  for (const std::string& f : {db, db + "-wal"}) {
    std::error_code ec;
    auto size = std::filesystem::file_size(f, ec);
    if (!ec) bytes += static_cast<long long>(size);
  }
  return bytes;
}

// N distinct runs sent from `senders` threads, each sent again until the server takes it; what
// the senders saw. Each run comes on a connection of its own from one of 250 addresses per sender
// (127.10.t.x), as players' runs come, so the server's limits per client can stay as served.
struct Sent {
  std::vector<std::string> ids;
  std::vector<double> acceptMs;  // from the first try to the answer that took it
  int turnedAway = 0;
  double seconds = 0;
};

Sent SendRuns(const Options& o, const sb::Replay& base, const sb::SigningKey& key, int first, int count,
              const std::function<void(int accepted)>& onAccepted = {}, bool refused = false) {
  std::atomic<int> next{0}, accepted{0}, turnedAway{0};
  Sent sent;
  sent.ids.resize(static_cast<size_t>(count));
  sent.acceptMs.resize(static_cast<size_t>(count));
  Clock::time_point start = Clock::now();
  std::vector<std::thread> threads;
  for (int t = 0; t < o.senders; ++t)
    threads.emplace_back([&, t] {
      for (int i, k = 0; (i = next++) < count;) {
        std::string body = Variant(base, first + i, key, refused);
        Clock::time_point t0 = Clock::now();
        for (;;) {
          httplib::Client c("127.0.0.1", o.port);
          c.set_interface("127.10." + std::to_string(t % 250) + "." + std::to_string(1 + k++ % 250));
          c.set_read_timeout(30, 0);
          auto r = c.Post("/api/runs", body, "application/json");
          if (r && (r->status == 202 || r->status == 200 || (refused && r->status == 422))) {
            sent.ids[static_cast<size_t>(i)] = json::parse(r->body, nullptr, false).value("id", "");
            sent.acceptMs[static_cast<size_t>(i)] = Seconds(t0) * 1000;
            if (onAccepted) onAccepted(++accepted);
            break;
          }
          ++turnedAway;  // the queue is full, or the connection was lost: back off and send again
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
      }
    });
  for (std::thread& t : threads) t.join();
  sent.turnedAway = turnedAway;
  sent.seconds = Seconds(start);
  return sent;
}

// Waits until the newest 200 of the runs are no longer queued (everything older has settled by
// then); how many of those were verified.
int Settle(int port, const std::vector<std::string>& ids, int& other) {
  httplib::Client c("127.0.0.1", port);
  int verified = 0;
  other = 0;
  for (size_t i = ids.size(); i-- > 0 && ids.size() - i <= 200;) {
    for (;;) {
      auto r = c.Get(("/api/runs/" + ids[i]).c_str());
      std::string status = r ? json::parse(r->body, nullptr, false).value("status", "") : "";
      if (status == "queued" || status.empty()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        continue;
      }
      (status == "verified" ? verified : other)++;
      break;
    }
  }
  return verified;
}

// Asks the server's health every 50 ms from an address of its own while it runs.
class HealthProbe {
 public:
  explicit HealthProbe(int port) {
    thread_ = std::thread([this, port] {
      while (!stop_) {
        httplib::Client c("127.0.0.1", port);
        c.set_interface("127.0.0.10");
        c.set_read_timeout(20, 0);
        Clock::time_point t0 = Clock::now();
        auto r = c.Get("/api/health");
        double ms = r && r->status == 200 ? Seconds(t0) * 1000 : 20'000;
        {
          std::lock_guard lock(mutex_);
          ms_.push_back(ms);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
    });
  }
  ~HealthProbe() { Stop(); }
  std::vector<double> Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    std::lock_guard lock(mutex_);
    return ms_;
  }

 private:
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::vector<double> ms_;
  std::thread thread_;
};

std::vector<std::string> Addresses(int count, const std::function<std::string(int)>& name) {
  std::vector<std::string> out;
  for (int i = 0; i < count; ++i) out.push_back(name(i));
  return out;
}

// The abuses, each from addresses of its own (none of them the honest senders'). `large`: a path
// whose answer is large (a ranked run's replay), asked for again and again by clients that never read.
std::vector<sb::tools::CrowdPlan> Attacks(const std::string& large) {
  size_t maxBody = sb::server::BodyBytesFor(216'000);
  std::string announce = "POST /api/runs HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nContent-Length: " +
                         std::to_string(maxBody) + "\r\n\r\n";
  // Well-formed JSON that costs a parse, a base64 decode and a signature check before its 403.
  std::string junkBody = json{{"player", "junk"}, {"replay", std::string(65'536, 'A')},
                              {"key", std::string(64, '0')}, {"signature", std::string(128, '0')}}
                             .dump();
  std::string junk = "POST /api/runs HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nContent-Length: " +
                     std::to_string(junkBody.size()) + "\r\n\r\n" + junkBody;
  std::string pipelined;
  for (int i = 0; i < 100; ++i) pipelined += "GET " + large + " HTTP/1.1\r\nHost: x\r\n\r\n";
  // Address i of a block, each in a /24 of its own (the per-network cap is not what is tried here).
  auto in = [](int block) {
    return [block](int i) { return "127." + std::to_string(block) + "." + std::to_string(i % 250) + "." + std::to_string(1 + i / 250); };
  };
  return {
      {"junk submissions (250 addresses x 2)", Addresses(250, in(2)), 2, junk, 0, true, true},
      {"bodies announced, never sent (2 x 27)", Addresses(2, in(7)), 27, announce, 0, true, false},
      {"bodies announced, never sent (64 x 30)", Addresses(64, in(3)), 30, announce, 0, true, false},
      {"bodies trickled, a byte a second (64 x 8)", Addresses(64, in(4)), 8, announce + "{", 1, true, false},
      {"answers never read (64 x 1, 100 replays each)", Addresses(64, in(5)), 1, pipelined, 0, false, false},
      {"idle connections, 130 networks x 32", Addresses(130, in(1)), 32, "", 0, true, false},
      {"malformed heads (16 x 4)", Addresses(16, in(6)),
       4, "POST /api/runs HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\nContent-Length: 50\r\n\r\n", 0, true, false},
  };
}

int RunAttacks(const Options& o, const sb::Replay& base, const sb::SigningKey& key) {
  std::vector<sb::tools::CrowdPlan> attacks = Attacks("/api/top?n=100");
  if (!o.db.empty()) {
    long long before = StoreBytes(o.db);
    SendRuns(o, base, key, 1'000'000, 1000, {}, true);
    std::printf("1000 submissions the rules refuse (%zu bytes each): the store grew by %lld bytes\n",
                Variant(base, 0, key, true).size(), StoreBytes(o.db) - before);
  }
  std::printf("%d honest runs per phase from %d senders (each run from one of %d addresses); submission latency is "
              "from the first try to the answer that took it\n",
              o.submissions, o.senders, 250 * o.senders);
  std::printf("%-48s %10s %10s %12s %12s %10s %12s\n", "attack", "p50 ms", "p99 ms", "verified/s", "health p99", "resent",
              "crowd cut off");
  std::fflush(stdout);
  for (size_t phase = 0; phase <= attacks.size(); ++phase) {
    std::unique_ptr<sb::tools::AttackCrowd> crowd;
    std::string name = "none";
    if (phase > 0) {
      name = attacks[phase - 1].name;
      crowd = std::make_unique<sb::tools::AttackCrowd>(o.port, attacks[phase - 1]);
      std::this_thread::sleep_for(std::chrono::seconds(2));  // the crowd in place before honest runs come
    }
    HealthProbe health(o.port);
    Clock::time_point start = Clock::now();
    Sent sent = SendRuns(o, base, key, static_cast<int>(phase) * o.submissions, o.submissions);
    int other = 0;
    int verified = Settle(o.port, sent.ids, other);
    double seconds = Seconds(start);
    std::vector<double> healthMs = health.Stop();
    long cutOff = crowd ? crowd->CutOff() : 0;
    if (phase == 0 && !sent.ids.empty()) attacks = Attacks("/api/runs/" + sent.ids.back() + "/replay");
    crowd.reset();
    std::printf("%-48s %10.1f %10.1f %12.1f %12.1f %10d %12ld   (%d/%d of the last settled verified)\n", name.c_str(),
                Percentile(sent.acceptMs, 0.5), Percentile(sent.acceptMs, 0.99), o.submissions / seconds,
                Percentile(healthMs, 0.99), sent.turnedAway, cutOff, verified, verified + other);
    std::fflush(stdout);
    std::this_thread::sleep_for(std::chrono::seconds(2));  // the attack's connections closed
  }
  return 0;
}

bool ParseOptions(int argc, char** argv, Options& o) {
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string flag = argv[i], v = argv[i + 1];
    int* target = flag == "--port"          ? &o.port
                  : flag == "--pid"         ? &o.pid
                  : flag == "--submissions" ? &o.submissions
                  : flag == "--senders"     ? &o.senders
                  : flag == "--workers"     ? &o.workers
                  : flag == "--attack"      ? &o.attack
                                            : nullptr;
    if (flag == "--replay") {
      o.replayFile = v;
    } else if (flag == "--key-dir") {
      o.keyDir = v;
    } else if (flag == "--db") {
      o.db = v;
    } else if (!target || std::from_chars(v.data(), v.data() + v.size(), *target).ec != std::errc()) {
      std::fprintf(stderr, "sb_server_load: bad flag %s\n", flag.c_str());
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  signal(SIGPIPE, SIG_IGN);  // a server that hangs up is counted, not fatal
  Options o;
  if (!ParseOptions(argc, argv, o)) return 2;
  sb::ReplayFormat::Decoded base = sb::ReplayFormat::ReadFile(o.replayFile);
  if (!base.replay) {
    std::fprintf(stderr, "sb_server_load: %s: %s\n", o.replayFile.c_str(), base.error.c_str());
    return 2;
  }
  std::printf("replay: %zu frames; %d submissions from %d senders\n", base.replay->frameTimes.size(), o.submissions,
              o.senders);
  // The installation that played the run: the server ranks a run only under the key it was played with.
  std::optional<sb::SigningKey> key = o.keyDir.empty() ? std::nullopt : sb::SigningKey::LoadOrCreate(o.keyDir);
  if (!key || base.replay->publicKey != key->PublicKey()) {
    std::fprintf(stderr, "sb_server_load: --key-dir must be the data folder whose key played the run (sim --signed)\n");
    return 2;
  }
  if (o.attack) return RunAttacks(o, *base.replay, *key);

  std::atomic<bool> done{false};
  std::vector<double> readMs;
  std::mutex readMutex;
  std::vector<std::pair<int, long>> rss;
  if (o.pid) rss.push_back({0, RssKiB(o.pid)});

  std::thread reader([&] {
    httplib::Client c("127.0.0.1", o.port);
    int k = 0;
    while (!done) {
      auto t0 = Clock::now();
      auto r = (k++ % 2) ? c.Get("/api/top?n=10") : c.Get("/api/rank?player=load-1");
      double ms = Seconds(t0) * 1000;
      if (r && (r->status == 200 || r->status == 404)) {
        std::lock_guard lock(readMutex);
        readMs.push_back(ms);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });

  auto start = Clock::now();
  Sent sent = SendRuns(o, *base.replay, *key, 0, o.submissions, [&](int n) {
    if (!o.pid || n % 1000 != 0) return;
    std::lock_guard lock(readMutex);
    rss.push_back({n, RssKiB(o.pid)});
  });
  int other = 0;
  int verified = Settle(o.port, sent.ids, other);
  double seconds = Seconds(start);
  done = true;
  reader.join();
  if (o.pid) rss.push_back({-1, RssKiB(o.pid)});

  std::printf("verified %d submissions in %.1f s: %.1f per second (%d sends turned away while the queue was full)\n",
              o.submissions, seconds, o.submissions / seconds, sent.turnedAway);
  std::printf("last 200 settled: %d verified, %d otherwise\n", verified, other);
  if (o.workers > 0) {
    double inProcess = sb::tools::InProcessRate(*base.replay);
    unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    double best = inProcess * std::min<double>(o.workers, cores);
    std::printf("in-process re-play of the same run: %.1f per second on one thread; %d workers on %u cores could do %.1f at best "
                "(cores x in-process: %.1f): the server did %.0f%% of it\n",
                inProcess, o.workers, cores, best, inProcess * cores, 100 * (o.submissions / seconds) / best);
  }
  std::printf("reads while verifying: %zu, p50 %.2f ms, p99 %.2f ms\n", readMs.size(), Percentile(readMs, 0.5),
              Percentile(readMs, 0.99));
  for (auto [n, kib] : rss)
    if (n >= 0)
      std::printf("server RSS after %5d submissions: %ld KiB\n", n, kib);
    else
      std::printf("server RSS once all had settled: %ld KiB\n", kib);
  return 0;
}
