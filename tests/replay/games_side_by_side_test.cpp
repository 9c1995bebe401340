// Many games in one process: re-plays taking turns on one thread, and on threads of their own,
// each end as their recording did when the game was played alone.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "replay/replay_format.h"
#include "replay/replay_player.h"
#include "sim/sim_batch.h"
#include "sim/simulator.h"
#include "tests/engine/log_capture.h"
#include "tests/engine/temp_folder.h"

namespace sb::test {
namespace {

// Twenty game seconds of a human-like bot's run for each seed, each recorded alone.
std::vector<Replay> RecordRuns(int count) {
  LogCapture quiet;
  TempFolder temp;
  std::vector<Replay> runs;
  for (int seed = 1; seed <= count; ++seed) {
    // The recording and the data folder need different names inside the same temp folder: seed 1
    // records to "run1" and plays in "1".
    const std::string record = (temp / ("run" + std::to_string(seed))).string();
    // The clock is fixed and each seed has its own data folder, so the seed is what tells the runs
    // apart. 1200 frames make the twenty seconds at 60 frames a second.
    SimParse p = ParseSimOptions({"--seed", std::to_string(seed), "--clock", "2026-12-24T10:00:00", "--bot", "human",
                                  "--frames", "1200", "--data-dir", (temp / std::to_string(seed)).string(), "--record",
                                  record});
    if (!p.options) continue;
    {
      // The inner block destroys the simulator before ReadFile below opens the recording it was
      // told to write.
      Simulator sim(*p.options);
      std::FILE* sink = std::fopen("/dev/null", "w");
      sim.Run(sink);
      std::fclose(sink);
    }
    // A recording that does not decode adds nothing, so the result can be shorter than count, and
    // a position in it need not match a seed. The tests therefore assert the size before they
    // index.
    if (auto decoded = ReplayFormat::ReadFile(record); decoded.replay) runs.push_back(*decoded.replay);
  }
  return runs;
}

class GamesSideBySideTest : public testing::Test {
 protected:
  // The recordings are made once for the whole suite and deleted in TearDownTestSuite. The tests,
  // including the threaded one, only read them, so the order of the tests does not matter.
  static void SetUpTestSuite() { runs = new std::vector<Replay>(RecordRuns(8)); }
  static void TearDownTestSuite() { delete runs; }

  // Compares the exact values, with no tolerance: a re-play that drifts by the last bit of a
  // coordinate fails. The recorded score must be above zero, because two games that never got
  // going would also agree.
  static void ExpectAsRecorded(const ReplayPlayer& player) {
    ReplayOutcome seen = player.Outcome();
    const ReplayOutcome& recorded = player.replay().outcome;
    EXPECT_GT(recorded.score, 0);
    EXPECT_EQ(seen.score, recorded.score);
    EXPECT_EQ(seen.diamonds, recorded.diamonds);
    EXPECT_EQ(seen.ball.x, recorded.ball.x);
    EXPECT_EQ(seen.ball.z, recorded.ball.z);
  }

  static std::vector<Replay>* runs;
  LogCapture log;
};
std::vector<Replay>* GamesSideBySideTest::runs = nullptr;

TEST_F(GamesSideBySideTest, TwoReplaysTakingTurnsOnOneThreadEachEndAsRecorded) {
  ASSERT_GE(runs->size(), 2u);
  ReplayPlayer first((*runs)[0]), second((*runs)[1]);
  // Alternates single steps until the later of the two ends, so any state shared between the games
  // would be disturbed by the other one at every frame. A player that ends first is still stepped
  // while the other goes on.
  while (!first.Finished() || !second.Finished()) {
    first.Step();
    second.Step();
  }
  ExpectAsRecorded(first);
  ExpectAsRecorded(second);
}

TEST_F(GamesSideBySideTest, EightReplaysOnEightThreadsEachEndAsRecorded) {
  ASSERT_EQ(runs->size(), 8u);
  // Sized before any thread starts: each thread fills only its own slot and the vector never
  // grows, so no lock is needed.
  std::vector<std::unique_ptr<ReplayPlayer>> players(runs->size());
  std::vector<std::thread> threads;
  for (size_t k = 0; k < runs->size(); ++k)
    threads.emplace_back([&, k] {
      // k is captured by value because the loop moves on while the threads run. The player is
      // built on the thread that runs it, so set-up overlaps between the games too.
      players[k] = std::make_unique<ReplayPlayer>((*runs)[k]);
      players[k]->Run();
    });
  // Every thread must be joined before the players are read below, and before the vector goes
  // away: destroying a joinable std::thread ends the process.
  for (std::thread& t : threads) t.join();
  for (const auto& player : players) ExpectAsRecorded(*player);
}

// A batch's games are the games each seed plays alone, the data folder is left as it was, and the
// games play in memory: no folder of their own appears in the temporary folder.
TEST_F(GamesSideBySideTest, ABatchPrintsWhatEachGamePrintsAloneAndLeavesTheDataFolderAlone) {
  TempFolder temp;
  const auto data = temp / "data";
  std::filesystem::create_directories(data);
  const auto scratch = temp / "tmp";
  std::filesystem::create_directories(scratch);
  const char* tmpdir = std::getenv("TMPDIR");
  // Copied now because the setenv below may invalidate the pointer getenv returned. After that,
  // tmpdir only tells whether the variable was set at all.
  const std::string oldTmpdir = tmpdir ? tmpdir : "";
  ::setenv("TMPDIR", scratch.c_str(), 1);
  // Non-blocking, so the read after the batch returns at once when no event is queued, instead of
  // waiting forever.
  const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  // The watch is in place before the batch starts. It queues an event for every entry created
  // directly in scratch, so even a folder removed again before the batch ends is noticed, which a
  // listing afterwards would miss.
  ASSERT_GE(::inotify_add_watch(watch, scratch.c_str(), IN_CREATE), 0);
  TempFolder::WriteText(data / "prefs.json", "{\"ints\": {\"HighestScore\": 40}}");
  // The seed is the first of the batch: with three runs the games are those of seeds 5, 6 and 7,
  // matched below by 5 + k.
  const std::vector<std::string> common = {"--clock", "2026-12-24T10:00:00", "--bot", "human", "--seed", "5"};
  auto batchArgs = common;
  batchArgs.insert(batchArgs.end(), {"--runs", "3", "--jobs", "2", "--data-dir", data.string()});
  SimParse batch = ParseSimOptions(batchArgs);
  ASSERT_TRUE(batch.options) << batch.error;
  const std::string out = (temp / "batch.txt").string();
  std::FILE* file = std::fopen(out.c_str(), "w");
  ASSERT_EQ(SimBatch(*batch.options).Run(file), 0);
  std::fclose(file);
  // Unset and empty are different states for an environment variable, so one that was not set is
  // removed rather than set to an empty string.
  if (tmpdir) ::setenv("TMPDIR", oldTmpdir.c_str(), 1); else ::unsetenv("TMPDIR");
  char event[4096];
  // With nothing queued the read gives -1; a created entry gives a positive byte count.
  EXPECT_LE(::read(watch, event, sizeof event), 0) << "the batch made a folder to play in";
  ::close(watch);

  std::string alone;
  for (int k = 0; k < 3; ++k) {
    // Each lone game gets a fresh folder with the same preferences as the batch, so nothing one
    // game stores there can reach the next.
    const auto copy = temp / ("alone" + std::to_string(k));
    std::filesystem::create_directories(copy);
    TempFolder::WriteText(copy / "prefs.json", "{\"ints\": {\"HighestScore\": 40}}");
    SimParse one = ParseSimOptions({"--clock", "2026-12-24T10:00:00", "--bot", "human", "--seed", std::to_string(5 + k),
                                    "--until-dead", "--data-dir", copy.string()});
    ASSERT_TRUE(one.options) << one.error;
    Simulator sim(*one.options);
    while (!sim.Finished()) sim.Step();
    alone += sim.Summary() + "\n";
  }
  const std::string printed = TempFolder::ReadText(out);
  // The batch's output must begin with the three summaries in seed order, whichever job finished
  // first. Output that is too short fails as well, since substr then returns less than alone.
  EXPECT_EQ(printed.substr(0, alone.size()), alone);
  EXPECT_NE(printed.find("{\"runs\":3,\"score\":{\"min\":"), std::string::npos);
  EXPECT_EQ(TempFolder::ReadText(data / "prefs.json"), "{\"ints\": {\"HighestScore\": 40}}");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(data), {}), 1) << "the batch wrote into the data folder";
}

}  // namespace
}  // namespace sb::test
