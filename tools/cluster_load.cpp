// Load on a service of several switchback-servers (one PostgreSQL behind them) over loopback,
// while something else kills and restarts them: sends distinct signed full-length runs from
// several threads, each to the next server that answers, reads the board meanwhile, waits until
// nothing is queued, and then asks for every run it was told was safe.
//   sb_cluster_load --ports P1,P2,.. --replay FILE [--submissions N] [--senders N]
//                   [--workers PER_SERVER] [--key-dir DIR] [--tag TEXT]
// (DIR: the data folder of the installation that played the run, `switchback sim --signed`)
// Prints acknowledged runs lost, verified runs per second (per worker, against this machine's
// in-process re-play rate of the same run) and read latency while verifying.
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "replay/replay_format.h"
#include "server/run_store.h"
#include "signing/signing_key.h"
#include "tools/replay_rate.h"
#include "tools/signed_submission.h"

namespace {

using Clock = std::chrono::steady_clock;
using nlohmann::json;

struct Options {
  std::vector<int> ports;
  std::string replayFile, keyDir = "/tmp/sb-cluster-load-key", tag = "run";
  int submissions = 20'000, senders = 8, workers = 2;
};

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

bool Parse(int argc, char** argv, Options& o) {
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string flag = argv[i], v = argv[i + 1];
    if (flag == "--ports") {
      for (size_t at = 0; at < v.size();) {
        size_t comma = v.find(',', at);
        o.ports.push_back(std::stoi(v.substr(at, comma - at)));
        at = comma == std::string::npos ? v.size() : comma + 1;
      }
    } else if (flag == "--replay") {
      o.replayFile = v;
    } else if (flag == "--key-dir") {
      o.keyDir = v;
    } else if (flag == "--tag") {
      o.tag = v;
    } else if (flag == "--submissions" || flag == "--senders" || flag == "--workers") {
      (flag == "--submissions" ? o.submissions : flag == "--senders" ? o.senders : o.workers) = std::stoi(v);
    } else {
      std::fprintf(stderr, "sb_cluster_load: unknown flag %s\n", flag.c_str());
      return false;
    }
  }
  return !o.ports.empty() && !o.replayFile.empty();
}

// The same run with one preference no game reads: a new run that the service must play in full.
std::string Variant(const sb::Replay& base, const std::string& tag, int i) {
  sb::Replay r = base;
  json prefs = json::parse(r.prefs.empty() ? "{}" : r.prefs, nullptr, false);
  if (!prefs.is_object()) prefs = json::object();
  prefs["ints"]["loadRun_" + tag] = i;
  r.prefs = prefs.dump();
  return sb::ReplayFormat::Encode(r);
}

class Service {
 public:
  explicit Service(std::vector<int> ports) : ports_(std::move(ports)) {}
  // Tries each server in turn, from the k-th, until one answers with a status other than 503.
  httplib::Result Post(size_t k, const std::string& body) {
    for (size_t tried = 0;; ++tried) {
      httplib::Client c("127.0.0.1", ports_[(k + tried) % ports_.size()]);
      c.set_connection_timeout(1, 0);
      c.set_read_timeout(10, 0);
      auto r = c.Post("/api/runs", body, "application/json");
      if (r && r->status != 503) return r;
      if (tried % ports_.size() == ports_.size() - 1) std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
  }
  httplib::Result Get(size_t k, const std::string& path) {
    for (size_t tried = 0;; ++tried) {
      httplib::Client c("127.0.0.1", ports_[(k + tried) % ports_.size()]);
      c.set_connection_timeout(1, 0);
      auto r = c.Get(path.c_str());
      if (r && r->status != 503) return r;
      if (tried % ports_.size() == ports_.size() - 1) std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
  }
  size_t size() const { return ports_.size(); }

 private:
  std::vector<int> ports_;
};

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!Parse(argc, argv, o)) {
    std::fprintf(stderr, "usage: sb_cluster_load --ports P1,P2,.. --replay FILE [--submissions N] ...\n");
    return 2;
  }
  sb::ReplayFormat::Decoded base = sb::ReplayFormat::ReadFile(o.replayFile);
  std::optional<sb::SigningKey> key = sb::SigningKey::LoadOrCreate(o.keyDir);
  if (!base.replay) {
    std::fprintf(stderr, "sb_cluster_load: %s: %s\n", o.replayFile.c_str(), base.error.c_str());
    return 2;
  }
  // The server ranks a run only under the key it was played with.
  if (!key || base.replay->publicKey != key->PublicKey()) {
    std::fprintf(stderr, "sb_cluster_load: --key-dir must be the data folder whose key played the run (sim --signed)\n");
    return 2;
  }
  double inProcess = sb::tools::InProcessRate(*base.replay);
  Service service(o.ports);

  std::vector<std::string> ids(static_cast<size_t>(o.submissions));
  std::atomic<int> next{0};
  std::atomic<bool> settled{false};
  std::vector<double> readMs;
  std::mutex readMutex;
  std::thread reader([&] {
    for (size_t k = 0; !settled; ++k) {
      Clock::time_point t0 = Clock::now();
      auto r = service.Get(k, (k % 2) ? "/api/top?n=10" : "/api/rank?player=load-1");
      double ms = Seconds(t0) * 1000;
      if (r && (r->status == 200 || r->status == 404)) {
        std::lock_guard lock(readMutex);
        readMs.push_back(ms);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });

  Clock::time_point start = Clock::now();
  std::vector<std::thread> senders;
  for (int t = 0; t < o.senders; ++t)
    senders.emplace_back([&] {
      for (int i; (i = next++) < o.submissions;) {
        std::string body = sb::tools::SignedSubmission(*key, "load-" + std::to_string(i % sb::server::kNamesPerKey), Variant(*base.replay, o.tag, i));
        auto r = service.Post(static_cast<size_t>(i), body);
        if (r->status == 202 || r->status == 200) ids[static_cast<size_t>(i)] = json::parse(r->body).value("id", "");
      }
    });
  for (std::thread& t : senders) t.join();
  double sendSeconds = Seconds(start);

  for (size_t k = 0;; ++k) {
    auto r = service.Get(k, "/api/health");
    if (r->status == 200 && json::parse(r->body, nullptr, false).value("queued", -1) == 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  double verifySeconds = Seconds(start);
  settled = true;
  reader.join();

  std::map<std::string, int> outcome;
  int acknowledged = 0;
  for (size_t i = 0; i < ids.size(); ++i) {
    if (ids[i].empty()) continue;
    ++acknowledged;
    auto r = service.Get(i, "/api/runs/" + ids[i]);
    outcome[r->status == 404 ? "lost (404)" : json::parse(r->body, nullptr, false).value("status", "?")]++;
  }
  int verified = outcome["verified"];
  double rate = verified / verifySeconds;
  size_t workers = service.size() * static_cast<size_t>(o.workers);
  std::printf("replay: %zu frames; %d submissions from %d senders to %zu servers\n", base.replay->frameTimes.size(),
              o.submissions, o.senders, service.size());
  std::printf("acknowledged %d of %d in %.1f s\n", acknowledged, o.submissions, sendSeconds);
  std::printf("acknowledged runs not verified: %d (", acknowledged - verified);
  for (auto& [status, n] : outcome)
    if (status != "verified") std::printf(" %s: %d", status.c_str(), n);
  std::printf(" )\n");
  std::printf("verified %d in %.1f s: %.1f per second, %.2f per second per worker (%zu workers)\n", verified,
              verifySeconds, rate, rate / static_cast<double>(workers), workers);
  std::printf("in-process re-play of the same run: %.2f per second on one thread (a verifier worker does %.0f%% of it)\n",
              inProcess, 100 * rate / static_cast<double>(workers) / inProcess);
  std::printf("reads while verifying: %zu, p50 %.2f ms, p99 %.2f ms\n", readMs.size(), Percentile(readMs, 0.5),
              Percentile(readMs, 0.99));
  std::printf("rate %.3f\n", rate);  // for the script that compares runs
  return acknowledged == verified ? 0 : 1;
}
