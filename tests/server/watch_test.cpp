// Watching a ranked run: what a real server sends for a board row plays in the viewer to the
// score it was ranked with, at the pace it was played, and a run of another build is told apart.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <numeric>
#include <thread>

#include "engine/main_thread_queue.h"
#include "replay/replay_format.h"
#include "replay/watched_run.h"
#include "sdk/services/replay_download.h"
#include "server/sqlite_connection.h"
#include "tests/engine/log_capture.h"
#include "tests/server/server_fixture.h"

namespace sb::server {
namespace {

constexpr double kDisplayFrame = 1.0 / 60;

class WatchTest : public ServerFixture {
 protected:
  void SetUp() override {
    StartServer({});
    json settled = SubmitAndSettle(Submission("ann", HonestRun()));
    ASSERT_EQ(settled.value("status", ""), "verified") << settled.dump();
    json top = Get("/api/top").body;
    ASSERT_EQ(top["entries"].size(), 1u) << top.dump();
    row = top["entries"][0];
    id = row.value("id", "");
    ASSERT_EQ(id, settled.value("id", "")) << "the row names its run";
  }
  using json = nlohmann::json;

  // As the window's card fetches it: off the frame, handed over by the main loop.
  FetchedRun Download(const std::string& runId) {
    ReplayDownload download("http://127.0.0.1:" + std::to_string(server->port()));
    download.Ask(runId);
    for (int i = 0; i < 1000; ++i) {
      MainThreadQueue::Drain();
      if (std::optional<FetchedRun> fetched = download.Take()) return *fetched;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ADD_FAILURE() << "nothing came in ten seconds";
    return {};
  }

  // The stored run as a server that kept it from another build would send it.
  void StoreAsAnotherBuild() {
    ReplayFormat::Decoded d = ReplayFormat::Decode(HonestRun());
    ASSERT_TRUE(d.replay) << d.error;
    d.replay->version = "0.0.1-older";
    SqliteConnection db(temp / "runs.sqlite");
    int64_t changed = 0;
    ASSERT_TRUE(db.Run("UPDATE submissions SET replay = $1 WHERE id = $2",
                       {EncodeBase64(ReplayFormat::Encode(*d.replay)), id}, nullptr, &changed))
        << db.error();
    ASSERT_EQ(changed, 1);
  }

  struct Watched {
    int exitCode = -1;
    std::string out, err;
  };
  Watched WatchCommand(const std::string& which) {
    std::string errFile = (temp / "watch.err").string();
    std::string command = std::string(SWITCHBACK_GAME) + " watch " + which + " --headless --server http://127.0.0.1:" +
                          std::to_string(server->port()) + " 2>" + errFile;
    std::FILE* out = popen(command.c_str(), "r");
    if (!out) return {};
    Watched w;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, out)) > 0;) w.out.append(buffer, n);
    int status = pclose(out);
    w.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::FILE* err = std::fopen(errFile.c_str(), "r");
    for (size_t n; err && (n = std::fread(buffer, 1, sizeof buffer, err)) > 0;) w.err.append(buffer, n);
    if (err) std::fclose(err);
    return w;
  }

  json row;
  std::string id;
};

TEST_F(WatchTest, ARunFetchedFromTheServerPlaysInTheViewerToItsRankedScoreAtItsPace) {
  FetchedRun fetched = Download(id);
  ASSERT_EQ(fetched.error, "");
  EXPECT_EQ(fetched.runId, id);
  std::string refusal;
  std::optional<Replay> replay = WatchedRun::Readable(fetched.bytes, refusal);
  ASSERT_TRUE(replay) << refusal;
  const double recorded = std::accumulate(replay->frameTimes.begin(), replay->frameTimes.end(), 0.0);
  test::LogCapture quiet;
  WatchedRun run(std::move(*replay));
  double watched = 0;
  // A display of 60 frames a second, short of the run's own time by a tenth of a second.
  for (; watched + kDisplayFrame < recorded - 0.1; watched += kDisplayFrame) run.Advance(kDisplayFrame);
  EXPECT_FALSE(run.Finished()) << "the run is shown at its own pace, not faster";
  for (int i = 0; i < 30 && !run.Finished(); ++i) run.Advance(kDisplayFrame);
  ASSERT_TRUE(run.Finished());
  EXPECT_EQ(run.Score(), row.value("score", -1));
  EXPECT_EQ(run.Score(), TrueScore(HonestRun()));
}

TEST_F(WatchTest, AServerThatHasNoSuchRunIsSaidPlainly) {
  std::string unknown(64, 'a');
  EXPECT_EQ(Download(unknown).error, "the server no longer has this run");
}

TEST_F(WatchTest, ARunOfAnotherBuildIsRefusedInWordsRatherThanPlayed) {
  StoreAsAnotherBuild();
  const std::string refusal = "this run was recorded by another version of the game";
  for (const std::string& which : {std::string("1"), id}) {
    Watched w = WatchCommand(which);
    EXPECT_EQ(w.exitCode, 1) << which;
    EXPECT_EQ(w.out, "") << which << ": nothing was played";
    EXPECT_EQ(w.err, "switchback watch: " + refusal + " (recorded by 0.0.1-older; this is " SWITCHBACK_VERSION ")\n")
        << which;
  }
  std::string said;
  EXPECT_FALSE(WatchedRun::Readable(Download(id).bytes, said));
  EXPECT_EQ(said, refusal) << "the card says the same";
}

}  // namespace
}  // namespace sb::server
