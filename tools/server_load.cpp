// Load on a running switchback-server over loopback: submits distinct full-length replays from
// several threads, reads the board meanwhile, and samples the server's memory as it goes.
//   sb_server_load --port P --pid PID --replay FILE --key-dir DIR [--submissions N] [--senders N]
// (DIR: the data folder of the installation that played the run, `switchback sim --signed`)
// Prints verified submissions per second, read latency p50/p99 and the server's RSS.
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "replay/replay_format.h"
#include "sdk/services/run_poster.h"
#include "signing/signing_key.h"

namespace {

using Clock = std::chrono::steady_clock;
using nlohmann::json;

long RssKiB(int pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  return -1;
}

// The same run with a different unused preference each time: a new replay the server must play in
// full, and that plays as recorded (the preferences the game reads are kept: a best score would
// skip the first-run tutorial the recording played). Signed as the game signs its runs.
std::string Variant(const sb::Replay& base, int i, const sb::SigningKey& key) {
  sb::Replay r = base;
  json prefs = json::parse(r.prefs.empty() ? "{}" : r.prefs, nullptr, false);
  if (!prefs.is_object()) prefs = json::object();
  prefs["ints"]["loadTestRun"] = i;
  r.prefs = prefs.dump();
  return sb::RunPoster::SignedRun(key, "load-" + std::to_string(i % 500), sb::ReplayFormat::Encode(r));
}

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

}  // namespace

int main(int argc, char** argv) {
  int port = 8080, pid = 0, submissions = 10'000, senders = 8;
  std::string replayFile, keyDir;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string flag = argv[i], v = argv[i + 1];
    int* target = flag == "--port" ? &port : flag == "--pid" ? &pid : flag == "--submissions" ? &submissions
                                                                    : flag == "--senders"   ? &senders
                                                                                            : nullptr;
    if (flag == "--replay") {
      replayFile = v;
    } else if (flag == "--key-dir") {
      keyDir = v;
    } else if (!target || std::from_chars(v.data(), v.data() + v.size(), *target).ec != std::errc()) {
      std::fprintf(stderr, "sb_server_load: bad flag %s\n", flag.c_str());
      return 2;
    }
  }
  sb::ReplayFormat::Decoded base = sb::ReplayFormat::ReadFile(replayFile);
  if (!base.replay) {
    std::fprintf(stderr, "sb_server_load: %s: %s\n", replayFile.c_str(), base.error.c_str());
    return 2;
  }
  std::printf("replay: %zu frames; %d submissions from %d senders\n", base.replay->frameTimes.size(), submissions,
              senders);
  // The installation that played the run: the server ranks a run only under the key it was played with.
  std::optional<sb::SigningKey> key = keyDir.empty() ? std::nullopt : sb::SigningKey::LoadOrCreate(keyDir);
  if (!key || base.replay->publicKey != key->PublicKey()) {
    std::fprintf(stderr, "sb_server_load: --key-dir must be the data folder whose key played the run (sim --signed)\n");
    return 2;
  }

  std::atomic<int> next{0}, accepted{0}, busy{0};
  std::vector<std::string> ids(static_cast<size_t>(submissions));
  std::atomic<bool> done{false};
  std::vector<double> readMs;
  std::mutex readMutex;
  std::vector<std::pair<int, long>> rss;
  if (pid) rss.push_back({0, RssKiB(pid)});

  std::thread reader([&] {
    httplib::Client c("127.0.0.1", port);
    int k = 0;
    while (!done) {
      auto t0 = Clock::now();
      auto r = (k++ % 2) ? c.Get("/api/top?n=10") : c.Get("/api/rank?player=load-7");
      double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
      if (r && (r->status == 200 || r->status == 404)) {
        std::lock_guard lock(readMutex);
        readMs.push_back(ms);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });

  auto start = Clock::now();
  std::vector<std::thread> threads;
  for (int t = 0; t < senders; ++t)
    threads.emplace_back([&] {
      httplib::Client c("127.0.0.1", port);
      for (int i; (i = next++) < submissions;) {
        std::string body = Variant(*base.replay, i, *key);
        for (;;) {
          auto r = c.Post("/api/runs", body, "application/json");
          if (r && (r->status == 202 || r->status == 200)) {
            ids[static_cast<size_t>(i)] = json::parse(r->body, nullptr, false).value("id", "");
            int n = ++accepted;
            if (pid && n % 1000 == 0) {
              std::lock_guard lock(readMutex);
              rss.push_back({n, RssKiB(pid)});
            }
            break;
          }
          ++busy;  // the queue is full: back off and send again
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
      }
    });
  for (std::thread& t : threads) t.join();

  // Settled when the last submissions are no longer queued.
  httplib::Client c("127.0.0.1", port);
  int verified = 0, other = 0;
  for (size_t i = ids.size(); i-- > 0;) {
    for (;;) {
      auto r = c.Get(("/api/runs/" + ids[i]).c_str());
      std::string status = r ? json::parse(r->body, nullptr, false).value("status", "") : "";
      if (status == "queued") {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        continue;
      }
      (status == "verified" ? verified : other)++;
      break;
    }
    if (ids.size() - i >= 200) break;  // the newest 200 settled: everything older has too
  }
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  done = true;
  reader.join();
  if (pid) rss.push_back({-1, RssKiB(pid)});

  std::printf("verified %d submissions in %.1f s: %.1f per second (%d sends turned away while the queue was full)\n",
              submissions, seconds, submissions / seconds, busy.load());
  std::printf("last 200 settled: %d verified, %d otherwise\n", verified, other);
  std::printf("reads while verifying: %zu, p50 %.2f ms, p99 %.2f ms\n", readMs.size(), Percentile(readMs, 0.5),
              Percentile(readMs, 0.99));
  for (auto [n, kib] : rss)
    if (n >= 0)
      std::printf("server RSS after %5d submissions: %ld KiB\n", n, kib);
    else
      std::printf("server RSS once all had settled: %ld KiB\n", kib);
  return 0;
}
