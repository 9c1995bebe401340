// /metrics as a scraper reads it: the counters move with what the server did between two
// scrapes, histograms are cumulative, and it can be served apart from the API, limited as reads are.
#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

#include "replay/replay_format.h"
#include "server/metrics.h"
#include "server/sqlite_run_store.h"
#include "tests/server/raw_client.h"
#include "tests/server/server_fixture.h"

namespace sb::server {
namespace {

using nlohmann::json;

// The value of one series ("name{label=\"value\"}") in a scrape; NaN when it is not there.
double Sample(const std::string& scrape, const std::string& series) {
  std::istringstream lines(scrape);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind(series + " ", 0) == 0) return std::stod(line.substr(series.size() + 1));
  return std::nan("");
}

TEST(MetricsRenderTest, AHistogramsBucketsAreCumulativeAndHoldTheirBound) {
  Metrics m;
  m.DeclareHistogram("t_seconds", "Test.", "op", {0.1, 1});
  for (double v : {0.05, 0.1, 0.5, 7.0}) m.Observe("t_seconds", "a", v);
  std::string text = m.Render();
  EXPECT_NE(text.find("# TYPE t_seconds histogram\n"), std::string::npos) << text;
  EXPECT_EQ(Sample(text, "t_seconds_bucket{op=\"a\",le=\"0.1\"}"), 2);
  EXPECT_EQ(Sample(text, "t_seconds_bucket{op=\"a\",le=\"1\"}"), 3);
  EXPECT_EQ(Sample(text, "t_seconds_bucket{op=\"a\",le=\"+Inf\"}"), 4);
  EXPECT_EQ(Sample(text, "t_seconds_count{op=\"a\"}"), 4);
  EXPECT_DOUBLE_EQ(Sample(text, "t_seconds_sum{op=\"a\"}"), 7.65);
}

class MetricsTest : public ServerFixture {
 protected:
  static void SetUpTestSuite() { honest = &HonestRun(); }
  std::string Scrape() {
    auto r = client->Get("/metrics");
    EXPECT_TRUE(r && r->status == 200) << (r ? r->body : "no answer");
    return r ? r->body : "";
  }
  // A replayer that never finishes: what is queued stays queued.
  std::filesystem::path StuckReplayer() {
    std::filesystem::path script = temp / "stuck.sh";
    test::TempFolder::WriteText(script, "#!/bin/sh\nexec sleep 60\n");
    chmod(script.c_str(), 0755);
    return script;
  }
  static const std::string* honest;
};
const std::string* MetricsTest::honest = nullptr;

struct Moved {
  const char* series;
  double by;
};

TEST_F(MetricsTest, CountersMoveWithWhatTheServerDid) {
  ServerConfig c;
  c.maxFrames = 20'000;
  c.submitBurst = 3;  // and the test's clock never moves: a fourth submission is refused
  c.runsPerReplayer = 1;
  StartServer(c);
  std::string before = Scrape();
  Replay forged = *ReplayFormat::Decode(*honest).replay;
  forged.random = {9, 8, 7, 6};  // another path: the ball falls long before the recording ends
  EXPECT_EQ(SubmitAndSettle(Submission("ann", *honest))["status"], "verified");
  EXPECT_EQ(SubmitAndSettle(Submission("ann", ReplayFormat::Encode(forged)))["status"], "refused");
  EXPECT_EQ(Post(Submission("ann", *honest)).status, 200);  // known: no new verdict
  EXPECT_EQ(Post(Submission("ann", *honest)).status, 429);
  std::string after = Scrape();
  const Moved kMoved[] = {
      {"switchback_verdicts_total{verdict=\"verified\"}", 1},
      {"switchback_verdicts_total{verdict=\"refused\"}", 1},
      {"switchback_verdicts_total{verdict=\"error\"}", 0},
      {"switchback_verification_seconds_count", 2},
      {"switchback_verification_seconds_bucket{le=\"+Inf\"}", 2},
      {"switchback_replayer_restarts_total{reason=\"retired\"}", 2},
      {"switchback_replayer_restarts_total{reason=\"died\"}", 0},
      {"switchback_refused_requests_total{reason=\"submit_rate\"}", 1},
      {"switchback_refused_requests_total{reason=\"read_rate\"}", 0},
      {"switchback_store_seconds_count{operation=\"admit\"}", 3},
      {"switchback_store_seconds_count{operation=\"finish\"}", 2},
  };
  for (const Moved& m : kMoved) {
    double was = Sample(before, m.series);
    if (std::isnan(was)) was = 0;  // a labelled series may first show up with its first count
    EXPECT_EQ(Sample(after, m.series) - was, m.by) << m.series << "\n" << after;
  }
  EXPECT_EQ(Sample(after, "switchback_store_writable"), 1);
}

TEST_F(MetricsTest, TheQueueDepthCountsWhatWaits) {
  ServerConfig c;
  c.replayer = StuckReplayer();
  c.verifySeconds = 30;
  StartServer(c);
  EXPECT_EQ(Sample(Scrape(), "switchback_queue_depth"), 0);
  ASSERT_EQ(Post(Submission("ann", *honest)).status, 202);
  EXPECT_EQ(Sample(Scrape(), "switchback_queue_depth"), 1);
}

// A store whose count of waiting runs is held once armed, as a slow query would hold it: the probe
// that counted stops there until let go, and the probe after it stops before it reads anything.
class HeldCountStore : public SqliteRunStore {
 public:
  using SqliteRunStore::SqliteRunStore;
  enum Stage { Idle, Armed, Counted, LetGo, NextProbe, Done };
  std::optional<int64_t> Waiting() override {
    std::optional<int64_t> n = SqliteRunStore::Waiting();
    std::unique_lock lock(mutex_);
    if (stage_ == Armed) {
      prober_ = std::this_thread::get_id();
      Enter(Counted, lock);
      changed_.wait(lock, [this] { return stage_ >= LetGo; });
    }
    return n;
  }
  bool CanWrite() override {
    std::unique_lock lock(mutex_);
    if (stage_ == LetGo && std::this_thread::get_id() == prober_) {
      Enter(NextProbe, lock);
      changed_.wait(lock, [this] { return stage_ >= Done; });
    }
    lock.unlock();
    return SqliteRunStore::CanWrite();
  }
  void Set(Stage s) {
    std::unique_lock lock(mutex_);
    Enter(s, lock);
  }
  // Generously: a slow machine's probe comes late, but it comes.
  bool Reached(Stage s) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(60), [&] { return stage_ >= s; });
  }

 private:
  void Enter(Stage s, std::unique_lock<std::mutex>&) {
    stage_ = s;
    changed_.notify_all();
  }
  std::mutex mutex_;
  std::condition_variable changed_;
  Stage stage_ = Idle;
  std::thread::id prober_;
};

HeldCountStore* heldCountStore = nullptr;
std::unique_ptr<RunStore> OpenHeldCount(const test::TempFolder& temp) {
  auto store = std::make_unique<HeldCountStore>(temp / "runs.sqlite");
  heldCountStore = store.get();
  return store;
}

class HeldCountTest : public MetricsTest {
 protected:
  void TearDown() override {
    if (heldCountStore) heldCountStore->Set(HeldCountStore::Done);  // no probe left waiting on the test
    MetricsTest::TearDown();
    heldCountStore = nullptr;
  }
};

TEST_F(HeldCountTest, ARunAdmittedWhileTheStoreIsCountedIsNotLostFromTheQueueDepth) {
  ServerConfig c;
  c.replayer = StuckReplayer();
  c.verifySeconds = 5;
  StartServer(c, {"HeldCount", OpenHeldCount});
  heldCountStore->Set(HeldCountStore::Armed);
  ASSERT_TRUE(heldCountStore->Reached(HeldCountStore::Counted)) << "no probe counted the waiting runs";
  ASSERT_EQ(Post(Submission("ann", *honest)).status, 202);  // admitted after the probe counted none
  heldCountStore->Set(HeldCountStore::LetGo);
  ASSERT_TRUE(heldCountStore->Reached(HeldCountStore::NextProbe)) << "the probe did not finish";
  EXPECT_EQ(Sample(Scrape(), "switchback_queue_depth"), 1) << "the probe's count from before the run stood";
}

// Served on an address of its own, the API's port does not answer it; scrapes are reads, so a
// scraper past the read rate is refused, and the front's own refusals are counted too.
TEST_F(MetricsTest, OnItsOwnAddressItIsLimitedAsReadsAre) {
  ServerConfig c;
  c.metricsHost = "127.0.0.1";
  c.metricsPort = 0;
  c.readBurst = 3;  // the API port's 404 below is a read too
  c.maxBodyBytes = 4096;
  StartServer(c);
  ASSERT_GT(server->metricsPort(), 0);
  EXPECT_EQ(client->Get("/metrics")->status, 404);
  int fd = ConnectFrom("127.0.0.5", server->port());
  SendAll(fd, "POST /api/runs HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nContent-Length: 99999\r\n\r\n");
  EXPECT_EQ(StatusOf(Heard(fd, 1.0)), 413);
  close(fd);
  httplib::Client scraper("127.0.0.1", server->metricsPort());
  auto first = scraper.Get("/metrics");
  ASSERT_TRUE(first);
  EXPECT_EQ(first->status, 200);
  EXPECT_EQ(Sample(first->body, "switchback_refused_requests_total{reason=\"body_too_large\"}"), 1) << first->body;
  EXPECT_EQ(scraper.Get("/metrics")->status, 200);
  EXPECT_EQ(scraper.Get("/metrics")->status, 429);
}

}  // namespace
}  // namespace sb::server
