// /metrics as a scraper reads it: the counters move with what the server did between two
// scrapes, histograms are cumulative, and it can be served apart from the API, limited as reads are.
#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <sstream>
#include <string>

#include "replay/replay_format.h"
#include "server/metrics.h"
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
  std::filesystem::path stuck = temp / "stuck.sh";
  test::TempFolder::WriteText(stuck, "#!/bin/sh\nexec sleep 60\n");
  chmod(stuck.c_str(), 0755);
  ServerConfig c;
  c.replayer = stuck;
  c.verifySeconds = 30;
  StartServer(c);
  EXPECT_EQ(Sample(Scrape(), "switchback_queue_depth"), 0);
  ASSERT_EQ(Post(Submission("ann", *honest)).status, 202);
  EXPECT_EQ(Sample(Scrape(), "switchback_queue_depth"), 1);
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
