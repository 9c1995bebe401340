// Telling a machine's run apart, over a small fixture of recorded runs: the perfect bot's runs are
// ranked under review, the human-like bot's are not, whatever their length; and a run under review
// served end to end is ranked apart, then where the operator puts it.
#include <gtest/gtest.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "replay/replay_format.h"
#include "replay/replay_player.h"
#include "server/run_review.h"
#include "sim/sim_options.h"
#include "sim/simulator.h"
#include "tests/engine/log_capture.h"
#include "tests/engine/temp_folder.h"
#include "tests/server/server_fixture.h"

namespace sb::server {
namespace {

using nlohmann::json;
using test::TempFolder;

// Runs the simulator in this process and returns the bytes of the replay it records. The name
// picks both the data folder and the recording's file, so two runs sharing one temp folder need
// different names. Arguments that don't parse fail the test and give an empty string.
std::string Sim(const TempFolder& temp, std::vector<std::string> args, const std::string& name) {
  test::LogCapture quiet;
  std::string record = (temp / (name + ".replay")).string();
  args.insert(args.end(), {"--clock", "2024-05-06T07:08:09", "--data-dir", (temp / name).string(), "--record", record});
  SimParse parse = ParseSimOptions(args);
  EXPECT_TRUE(parse.options) << parse.error;
  if (!parse.options) return "";
  SimOptions o = *parse.options;
  // Plays as the same installation whose key the server fixture signs submissions with.
  o.playerKey = SigningKey::PlayerKey(PlayerFolder());
  {
    // The inner scope ends the simulator before its recording is read back.
    Simulator sim(o);
    std::FILE* sink = std::fopen("/dev/null", "w");
    sim.Run(sink);
    std::fclose(sink);
  }
  return TempFolder::ReadText(record);
}

// The perfect bot never falls: its taps of `frames` frames, played again from a taps file, then
// none, until the ball falls (a run the board can rank).
std::string PerfectRun(const TempFolder& temp, int seed, int frames) {
  // First pass: the bot plays, and only its recording is wanted.
  std::string bot = Sim(temp, {"--seed", std::to_string(seed), "--autoplay", "--frames", std::to_string(frames)},
                        "bot" + std::to_string(seed));
  ReplayFormat::Decoded d = ReplayFormat::Decode(bot);
  EXPECT_TRUE(d.replay) << d.error;
  if (!d.replay) return "";
  std::string taps;
  // Inputs other than key taps are dropped.
  for (const ReplayInput& in : d.replay->inputs)
    if (in.input.keyTap) taps += std::to_string(in.frame + 1) + "\n";  // taps files count from 1
  std::string tapsFile = (temp / ("taps" + std::to_string(seed) + ".txt")).string();
  TempFolder::WriteText(tapsFile, taps);
  // Second pass: the extra 3000 frames leave the untapped ball time to fall. For 3000 frames of
  // taps the limit is 6000.
  return Sim(temp, {"--seed", std::to_string(seed), "--taps", tapsFile, "--until-dead", "--frames",
                    std::to_string(frames + 3000)},
             "perfect" + std::to_string(seed));
}

// Plays the run again and returns the tap measures from the player's summary, or a null value when
// the bytes don't decode.
json Taps(const std::string& bytes) {
  test::LogCapture quiet;
  ReplayFormat::Decoded d = ReplayFormat::Decode(bytes);
  if (!d.replay) return {};
  ReplayPlayer player(*d.replay);
  player.Run();
  return json::parse(player.Summary())["taps"];
}

// One recorded run and the verdict expected of it. For the perfect bot, frames is how long it
// taps; for the human-like bot it is the limit on the whole run.
struct Calibration {
  const char* name;
  bool perfect;
  int seed;
  int frames;
  bool flagged;
};

// GoogleTest finds this by argument lookup and prints the case's name in place of its raw bytes.
void PrintTo(const Calibration& c, std::ostream* out) { *out << c.name; }

class RunReviewTest : public testing::TestWithParam<Calibration> {
 protected:
  // GoogleTest makes a new fixture for each case, so both human runs can use the name "human".
  TempFolder temp;
};

TEST_P(RunReviewTest, FlagsOnlyWhatNoPersonCouldPlay) {
  const Calibration& c = GetParam();
  std::string run = c.perfect ? PerfectRun(temp, c.seed, c.frames)
                              : Sim(temp, {"--seed", std::to_string(c.seed), "--bot", "human", "--until-dead",
                                           "--frames", std::to_string(c.frames)},
                                    "human");
  json taps = Taps(run);
  // Stops here on a replay that didn't decode, since reading a number from null would throw.
  ASSERT_TRUE(taps.is_object());
  // Without this, a human run could go unflagged merely for being too short to judge.
  EXPECT_GE(taps["turns"].get<int>(), RunReview::kMinTurns) << "enough turns to judge: " << taps.dump();
  EXPECT_EQ(RunReview::NoPersonCouldPlay(taps.dump()), c.flagged) << taps.dump();
}

const Calibration kRuns[] = {
    {"PerfectBotSeed1", true, 1, 3000, true},
    {"PerfectBotSeed2", true, 2, 3000, true},
    {"HumanBotSeed1", false, 1, 20000, false},
    {"HumanBotSeed5", false, 5, 20000, false},
};
// Names each case after its run, as in
// Calibration/RunReviewTest.FlagsOnlyWhatNoPersonCouldPlay/HumanBotSeed1, so the names must be
// unique.
INSTANTIATE_TEST_SUITE_P(Calibration, RunReviewTest, testing::ValuesIn(kRuns),
                         [](const testing::TestParamInfo<Calibration>& p) { return std::string(p.param.name); });

TEST(RunReviewRuleTest, ShortRunsAndMissingMeasuresAreLeftAlone) {
  EXPECT_FALSE(RunReview::NoPersonCouldPlay(""));
  // Differs from the next case only in its turns, 10 against 40, so the count of turns alone
  // changes the verdict.
  EXPECT_FALSE(RunReview::NoPersonCouldPlay(R"({"turns": 10, "firstFrameShare": 1, "tightestWindowMs": 0})"));
  EXPECT_TRUE(RunReview::NoPersonCouldPlay(R"({"turns": 40, "firstFrameShare": 1, "tightestWindowMs": 0})"));
}

class ReviewedRunServerTest : public ServerFixture {
 protected:
  void SetUp() override {
    ServerConfig c;
    c.submitPerSecond = 0;
    StartServer(c);
  }
};

// Ranked apart, not refused; its replay can be watched; the operator's decision moves it.
TEST_F(ReviewedRunServerTest, APerfectBotRunIsRankedUnderReviewUntilTheOperatorDecides) {
  std::string run = PerfectRun(temp, 3, 3000);
  json s = SubmitAndSettle(Submission("robot", run));
  // The re-play's verdict and the board are separate: a flagged run is still verified.
  ASSERT_EQ(s["status"], "verified") << s.dump();
  EXPECT_EQ(s["board"], "review");
  EXPECT_TRUE(Get("/api/top").body["entries"].empty());
  json review = Get("/api/top?board=review").body;
  ASSERT_EQ(review["entries"].size(), 1u) << review.dump();
  std::string id = review["entries"][0]["id"];
  EXPECT_EQ(Get("/api/runs/" + id + "/replay").status, 200) << "a run under review can be watched";

  // Decided directly in the store while the server runs, so the requests below show that it takes
  // up the decision without a restart.
  ASSERT_TRUE(store->Decide(id, Boards::kHidden, 1700000000)) << store->error();
  json hidden = Get("/api/runs/" + id).body;
  EXPECT_EQ(hidden["board"], "hidden");
  EXPECT_NE(hidden.value("note", "").find("hidden"), std::string::npos) << hidden.dump();
  EXPECT_TRUE(Get("/api/top?board=review").body["entries"].empty());
  EXPECT_EQ(Get("/api/runs/" + id + "/replay").status, 404);

  // Hiding isn't final: a later decision brings the same run back, this time to the main board.
  ASSERT_TRUE(store->Decide(id, Boards::kMain, 1700000100)) << store->error();
  json top = Get("/api/top").body;
  ASSERT_EQ(top["entries"].size(), 1u) << top.dump();
  EXPECT_EQ(top["entries"][0]["player"], "robot");
}

}  // namespace
}  // namespace sb::server
