// The headless simulator: repeatable runs, and a long bot run whose tile pools stay as small as
// the path needs.
#include <gtest/gtest.h>

#include <filesystem>

#include <algorithm>
#include <set>

#include "gameplay/player_script.h"
#include "gameplay/tile_manager.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/math.h"
#include "engine/particle_system.h"
#include "engine/rigidbody.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "engine/transform.h"
#include "engine/tween_manager.h"
#include "sim/simulator.h"
#include "tests/engine/log_capture.h"
#include "tests/engine/temp_folder.h"
#include "ui/ui_manger.h"

namespace sb::test {
namespace {

// Plays whole headless runs from parsed command lines and checks what comes out: the summary, the
// trace with its one line per frame, and the state of the scene. Runs with equal arguments must
// repeat exactly, while another seed or bot seed must change the trace. The long runs are stepped
// by the tests themselves, which look into the scene between frames to count tiles, break effects
// and whatever reloads leave. A test that reads PlayerScript::Instance() or another such global
// first calls session().Enter() and holds the result, so that it reads that simulator's game.
const std::vector<std::string> kFixedStart = {"--seed", "99", "--clock", "2024-05-06T07:08:09"};

// Takes args by value, so the shared base list stays unchanged. The extras go at the end, which
// keeps the positions of the base entries and lets tests replace a value by its index.
std::vector<std::string> With(std::vector<std::string> args, const std::vector<std::string>& more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

struct RunResult {
  std::string summary, trace;
};

// Plays one run to its end and returns its summary and trace text. The tag names both the data
// folder and the trace file, so runs with different tags in one test cannot pick up each other's
// saved state. If the arguments do not parse, the failure is recorded and both strings come back
// empty.
RunResult RunSim(const std::vector<std::string>& args, const TempFolder& temp, const std::string& tag) {
  std::string trace = (temp / (tag + ".jsonl")).string();
  SimParse p = ParseSimOptions(With(args, {"--data-dir", (temp / tag).string(), "--trace", trace}));
  EXPECT_TRUE(p.options) << p.error;
  if (!p.options) return {};
  RunResult result;
  {
    // The simulator lives only in this inner scope: it is gone before the trace file is read
    // below, so no line can still be waiting in a stream it holds open.
    Simulator sim(*p.options);
    while (!sim.Finished()) sim.Step();
    result.summary = sim.Summary();
  }
  result.trace = TempFolder::ReadText(trace);
  return result;
}

TEST(SimulatorTest, SameSeedClockAndTapsGiveTheSameRun) {
  LogCapture log;
  TempFolder temp;
  std::string taps = (temp / "taps.txt").string();
  TempFolder::WriteText(taps, "5\n30\n42\n61\n75\n90\n118\n130\n160\n171\n");
  std::vector<std::string> args = With(kFixedStart, {"--play", "--taps", taps, "--frames", "400"});
  RunResult a = RunSim(args, temp, "a"), b = RunSim(args, temp, "b");
  EXPECT_EQ(a.summary, b.summary);
  EXPECT_EQ(a.trace, b.trace);
  EXPECT_EQ(std::count(a.trace.begin(), a.trace.end(), '\n'), 400);
  EXPECT_NE(a.summary.find("\"frames\":400"), std::string::npos) << a.summary;
}

TEST(SimulatorTest, ScriptedFrameTimesComeFirstThenTheFixedOne) {
  LogCapture log;
  TempFolder temp;
  std::string times = (temp / "dt.txt").string();
  // The comment and the blank line take no frame, which leaves three times for five frames; the
  // last two frames fall back to --dt.
  TempFolder::WriteText(times, "# a slow second frame\n0.01\n0.03\n\n0.02\n");
  RunResult run = RunSim(With(kFixedStart, {"--dt-file", times, "--dt", "0.025", "--frames", "5"}), temp, "dt");
  std::vector<std::string> dts;
  // The key with its quotes and colon is 5 characters long, so the value runs from at + 5 to the
  // next comma. A match at 100 with the comma at 113 takes 113 - 100 - 5 = 8 characters, such as
  // 0.010000.
  for (size_t at = run.trace.find("\"dt\":"); at != std::string::npos; at = run.trace.find("\"dt\":", at + 1))
    dts.push_back(run.trace.substr(at + 5, run.trace.find(',', at) - at - 5));
  EXPECT_EQ(dts, (std::vector<std::string>{"0.010000", "0.030000", "0.020000", "0.025000", "0.025000"}));
  // The times add up to 0.11 on paper (0.01 + 0.03 + 0.02 + 0.025 + 0.025); rounding leaves the
  // sum just under that, hence the prefix.
  EXPECT_NE(run.summary.find("\"seconds\":0.1099999"), std::string::npos) << run.summary;
}

TEST(SimulatorTest, BotRunsRepeatAndFollowTheSeed) {
  LogCapture log;
  TempFolder temp;
  std::vector<std::string> args = With(kFixedStart, {"--autoplay", "--frames", "400"});
  RunResult a = RunSim(args, temp, "a"), b = RunSim(args, temp, "b");
  EXPECT_EQ(a.summary, b.summary);
  EXPECT_EQ(a.trace, b.trace);
  std::vector<std::string> other = args;
  // Index 1 is the value after --seed, the first pair of kFixedStart.
  other[1] = "100";
  EXPECT_NE(RunSim(other, temp, "c").trace, a.trace) << "another seed lays another path";
}

TEST(SimulatorTest, FrameTimesPastTheWindowsCapAreCutSoAFallingRunEnds) {
  LogCapture log;
  TempFolder temp;
  std::string taps = (temp / "taps.txt").string();
  TempFolder::WriteText(taps, "3\n");
  // A returning player's run: the first-run tutorial would hold the untapped ball at the corner.
  std::filesystem::create_directories(temp / "slow");
  // The folder must carry the tag given to RunSim below, since the tag becomes the data folder;
  // under another name these preferences would not be read.
  TempFolder::WriteText(temp / "slow" / "prefs.json", R"({"ints": {"HighestScore": 5}})");
  RunResult run = RunSim(With(kFixedStart, {"--play", "--taps", taps, "--dt", "0.5", "--until-dead", "--frames", "100000"}),
                         temp, "slow");
  EXPECT_NE(run.summary.find("\"isDead\":true"), std::string::npos) << run.summary;
  // The requested 0.5 is cut to 1/30, printed as 0.033333. The check after this one makes sure
  // that no frame ran with the uncut time.
  EXPECT_NE(run.trace.find("\"dt\":0.033333"), std::string::npos);
  EXPECT_EQ(run.trace.find("\"dt\":0.5"), std::string::npos);
  EXPECT_TRUE(log.Has(LogLevel::Warning, {"1/30 s"}));
}

TEST(SimulatorTest, HumanBotEndsItsRunAndRepeatsForItsSeed) {
  LogCapture log;
  TempFolder temp;
  std::vector<std::string> args = With(kFixedStart, {"--bot", "human", "--bot-seed", "3", "--until-dead"});
  RunResult a = RunSim(args, temp, "a"), b = RunSim(args, temp, "b");
  EXPECT_NE(a.summary.find("\"isDead\":true"), std::string::npos) << a.summary;
  EXPECT_EQ(a.summary, b.summary);
  EXPECT_EQ(a.trace, b.trace);
  std::vector<std::string> other = args;
  // Index 7 is the value after --bot-seed: four entries from kFixedStart, then --bot, human and
  // --bot-seed at 4 to 6.
  other[7] = "4";
  EXPECT_NE(RunSim(other, temp, "c").trace, a.trace) << "another bot seed taps at other moments";
}

// On a first launch the tutorial stops the ball until a tap; a bot that draws a miss there must
// still tap late, as a person would, or the run never ends. These seeds draw that miss.
TEST(SimulatorTest, HumanBotAnswersATutorialStopEvenWhenItDrewAMiss) {
  LogCapture log;
  TempFolder temp;
  for (const char* seed : {"54", "358"}) {
    SimParse p = ParseSimOptions({"--seed", seed, "--clock", "2026-12-24T10:00:00", "--bot", "human", "--until-dead",
                                  "--frames", "30000", "--data-dir", (temp / seed).string()});
    ASSERT_TRUE(p.options) << p.error;
    Simulator sim(*p.options);
    while (!sim.Finished()) sim.Step();
    EXPECT_NE(sim.Summary().find("\"isDead\":true"), std::string::npos) << "seed " << seed << ": " << sim.Summary();
  }
}

// Run after run, the bot always starts the ball again: a miss drawn before the first tap of a
// run, or a tap the game did not take, must not leave it standing for good. Seed 25 once did so
// after its fourth fall.
TEST(SimulatorTest, HumanBotWithRetriesStartsEveryRunOverManySeeds) {
  LogCapture log;
  TempFolder temp;
  constexpr int kRetries = 6;
  for (int seed = 1; seed <= 32; ++seed) {
    const std::filesystem::path data = temp / std::to_string(seed);
    std::filesystem::create_directories(data);
    TempFolder::WriteText(data / "prefs.json", R"({"ints": {"HighestScore": 354}})");
    SimParse p = ParseSimOptions({"--seed", std::to_string(seed), "--clock", "2026-12-24T10:00:00", "--bot", "human",
                                  "--retry", "--retries", std::to_string(kRetries), "--frames", "400000",
                                  "--data-dir", data.string()});
    ASSERT_TRUE(p.options) << p.error;
    Simulator sim(*p.options);
    while (!sim.Finished()) sim.Step();
    EXPECT_GT(sim.runs(), kRetries) << "seed " << seed << ": " << sim.Summary();
  }
}

TEST(SimulatorTest, TapAtAWindowPixelPressesTheButtonThere) {
  LogCapture log;
  TempFolder temp;
  SimParse p = ParseSimOptions(With(kFixedStart, {"--frames", "30", "--data-dir", (temp / "d").string()}));
  ASSERT_TRUE(p.options);
  Vec2 credits;
  {
    // A first simulator runs one frame just to learn where the credits button is, which keeps
    // fixed pixels out of the test. The scope ends it, and the Enter result it needs, before the
    // second simulator is made.
    Simulator probe(*p.options);
    probe.Step();
    auto reading = probe.session().Enter();
    credits = ScreenPointOf(UiManger::Instance()->creditButton->gameObject());
  }
  std::string taps = (temp / "taps.txt").string();
  TempFolder::WriteText(taps, "10 " + std::to_string(credits.x) + " " + std::to_string(credits.y) + "\n");
  p = ParseSimOptions(With(kFixedStart, {"--frames", "30", "--taps", taps, "--data-dir", (temp / "e").string()}));
  ASSERT_TRUE(p.options) << p.error;
  Simulator sim(*p.options);
  while (!sim.Finished()) sim.Step();
  auto reading = sim.session().Enter();
  EXPECT_TRUE(UiManger::Instance()->creditPanel->activeInHierarchy());
  // The button takes the tap, which must not also start a run.
  EXPECT_EQ(PlayerScript::Instance()->playState, PlayState::MAINMENU);
}

struct TraceFailureCase {
  const char* name;
  const char* file;
  const char* problem;
};

class TraceFailure : public testing::TestWithParam<TraceFailureCase> {};

TEST_P(TraceFailure, StopsTheRunWithExitTwoAndAReason) {
  LogCapture log;
  TempFolder temp;
  SimParse p = ParseSimOptions(With(kFixedStart, {"--autoplay", "--frames", "2000", "--data-dir", (temp / "d").string(),
                                                  "--trace", GetParam().file}));
  // Neither bad path is refused by the parser; the failure has to show up when the simulator runs.
  ASSERT_TRUE(p.options) << p.error;
  Simulator sim(*p.options);
  std::FILE* out = std::tmpfile();
  EXPECT_EQ(sim.Run(out), 2);
  // The temporary file starts out empty, so a position of zero means nothing was written to it.
  EXPECT_EQ(std::ftell(out), 0) << "no summary after a failed trace";
  std::fclose(out);
  EXPECT_NE(sim.traceError().find(GetParam().problem), std::string::npos) << sim.traceError();
  EXPECT_NE(sim.traceError().find(GetParam().file), std::string::npos) << sim.traceError();
}

// On Linux /dev/full can be opened but fails each write for lack of space, so it reaches the write
// error, while the missing folder already fails at opening.
INSTANTIATE_TEST_SUITE_P(Simulator, TraceFailure,
                         testing::Values(TraceFailureCase{"DiskFull", "/dev/full", "cannot write"},
                                         TraceFailureCase{"NoSuchFolder", "/nonexistent/trace.jsonl", "cannot open"}),
                         [](const testing::TestParamInfo<TraceFailureCase>& i) { return i.param.name; });

// Tiles of both kinds: how many exist, how many are pooled, and whether each pooled one is parked.
class PoolAudit {
 public:
  explicit PoolAudit(Scene& scene) : scene_(scene) {}

  // Called after every frame: notes when the ball left a tile (each exit lays one new tile).
  void AfterFrame() {
    // A reload begins a new path, so the exits of the old run are dropped and counting restarts
    // from 30 placed tiles. load_ starts at -1 so that the first call comes through here too.
    if (scene_.loadCount() != load_) {
      load_ = scene_.loadCount();
      exits_.clear();
      placed_ = 30;
    }
    // Adds one time for each tile laid since the last call, all with the present clock: a count
    // going from 30 to 32 within one frame records two exits.
    for (int now = TileManager::Instance()->tilesPlaced(); placed_ < now; ++placed_) exits_.push_back(Time::Clock());
  }

  // Sorts the live tiles of each kind into active and pooled, then compares the active total with
  // the number that the recorded exits allow. It relies on AfterFrame having run for each frame up
  // to now; a skipped one would date exits too late.
  void Check(int64_t frame, float dt) {
    SCOPED_TRACE("frame " + std::to_string(frame));
    TileManager* tiles = TileManager::Instance();
    size_t active = 0;
    for (const char* kind : {"LeftTile", "TopTile"}) {
      std::vector<GameObject*>& pool = std::string(kind) == "LeftTile" ? tiles->leftTile : tiles->topTile;
      // The set drops repeats, so it is smaller than the pool if a tile was put back twice.
      std::set<GameObject*> pooled(pool.begin(), pool.end());
      EXPECT_EQ(pooled.size(), pool.size()) << kind << " pooled twice";
      size_t all = 0, on = 0;
      for (const auto& o : scene_.objects()) {
        // An object whose destruction has been requested can still be in the list; counted, it
        // would look like a tile that is neither in use nor pooled.
        if (o->name != kind || o->destroyRequested()) continue;
        ++all;
        bool inPool = pooled.count(o.get()) > 0;
        if (o->activeSelf()) ++on;
        // Exactly one of the two must hold. A pooled tile that is still active could be handed out
        // while it lies on the path, and an inactive one outside the pool would never be used
        // again.
        EXPECT_NE(o->activeSelf(), inPool) << kind << " both in use and pooled, or neither";
        if (inPool) {
          EXPECT_TRUE(o->GetComponent<Rigidbody>()->isKinematic) << kind << " pooled while falling";
        }
      }
      // Together with the limit below, this leaves 30, 40, 50 or 60 tiles of a kind.
      EXPECT_EQ((all - 30) % 10, 0u) << kind << ": 30 at wake, then ten at a time";
      EXPECT_LE(all, 60u) << kind;
      active += on;
    }
    // In use: the 30 tiles ahead of the ball (31 once it has left the platform) and those it left
    // within the last 2.4 s, which are still falling.
    if (exits_.empty()) {
      EXPECT_EQ(active, 30u);
      return;
    }
    float now = Time::Clock();
    auto leftWithin = [&](float seconds) {
      // The first exit of a run is the platform's, which is no pooled tile.
      return static_cast<size_t>(std::count_if(exits_.begin() + 1, exits_.end(),
                                               [&](float at) { return now - at < seconds; }));
    };
    // A tile's return may fall a frame or so away from the recorded exit time, so the count is
    // held between two windows, two frames either side of 2.4 s. At 1/60 s they are about 2.37 and
    // 2.43 s long. With 5 tile exits inside both, exactly 31 + 5 = 36 must be active.
    EXPECT_GE(active, 31 + leftWithin(2.4f - 2 * dt));
    EXPECT_LE(active, 31 + leftWithin(2.4f + 2 * dt));
  }

 private:
  Scene& scene_;
  int load_ = -1;
  int placed_ = 30;
  // Clock times of the current run's exits, oldest first, with the platform's at index 0. Check
  // skips that one with begin() + 1, which needs a non-empty list; its early return sees to that.
  std::vector<float> exits_;
};

TEST(SimulatorTest, LongBotRunWithRetriesKeepsThePoolsAsSmallAsThePathNeeds) {
  LogCapture log;
  TempFolder temp;
  const int64_t frames = 30000;
  const float dt = 1.0f / 60;
  SimParse p = ParseSimOptions(
      With(kFixedStart, {"--autoplay", "--retry", "--frames", std::to_string(frames), "--data-dir", (temp / "d").string()}));
  ASSERT_TRUE(p.options) << p.error;
  Simulator sim(*p.options);
  auto reading = sim.session().Enter();
  PoolAudit audit(sim.session().scene());
  // The bot does not fall off by itself; now and then the ball is pushed aside, off the path, to end a run.
  const std::set<int64_t> pushes = {7000, 14000, 21000};
  while (!sim.Finished()) {
    if (pushes.count(sim.frame())) {
      Transform& ball = PlayerScript::Instance()->transform();
      // Pushing a ball that is already dead would not end another run, and the count of runs after
      // the loop would no longer add up.
      ASSERT_FALSE(PlayerScript::Instance()->isDead);
      ball.SetPosition(ball.position() + Vec3{6, 0, 6});
    }
    sim.Step();
    audit.AfterFrame();
    if (sim.frame() % 150 == 0) audit.Check(sim.frame(), dt);
    // Stops at the first trouble, since the up to 200 audits of this run (30000 / 150) would
    // mostly repeat it.
    if (testing::Test::HasFailure()) break;
  }
  // The three pushes end three runs and --retry starts a new one after each, so the fourth is
  // still going. It has the frames after 21000 to pass a score of 50.
  EXPECT_EQ(sim.runs(), 4);
  PlayerScript* player = PlayerScript::Instance();
  EXPECT_FALSE(player->isDead);
  EXPECT_GT(player->ScoreNum, 50);
  EXPECT_NE(sim.Summary().find("\"runs\":4"), std::string::npos) << sim.Summary();
}

// Pickups reuse the break effects made at load: a long run clones none, and each effect plays
// while it shows.
TEST(SimulatorTest, BreakEffectsAreReusedNotCloned) {
  LogCapture log;
  TempFolder temp;
  SimParse p = ParseSimOptions(With(kFixedStart, {"--autoplay", "--frames", "20000", "--data-dir", (temp / "d").string()}));
  ASSERT_TRUE(p.options) << p.error;
  Simulator sim(*p.options);
  // most is the highest number of effects in any one frame. shown adds up visible effects over all
  // frames, so one effect seen for 30 frames counts 30, not 1.
  size_t most = 0, shown = 0;
  while (!sim.Finished()) {
    sim.Step();
    size_t effects = 0;
    for (const auto& o : sim.session().scene().objects()) {
      if (o->name != "DiamondBreak(Clone)") continue;
      ++effects;
      if (o->activeSelf()) {
        ++shown;
        EXPECT_TRUE(o->GetComponent<ParticleSystem>()->isPlaying()) << "frame " << sim.frame();
      }
    }
    // Taking the peak rather than the count at the end also catches clones that were made and
    // destroyed along the way.
    most = std::max(most, effects);
    if (testing::Test::HasFailure()) break;
  }
  EXPECT_EQ(most, 12u) << "four of each kind, made at load";
  EXPECT_GT(shown, 100u) << "the run picked up diamonds";
}

// A player who taps every 25 frames dies within a few taps: many reloads in few frames. Whatever
// a load builds, the next load must take down again.
TEST(SimulatorTest, SceneReloadsLeaveNothingBehind) {
  LogCapture log;
  TempFolder temp;
  std::string taps = (temp / "taps.txt").string();
  std::string lines;
  // Gives 20000 / 25 = 800 taps, one per line, the last on the final frame.
  for (int frame = 25; frame <= 20000; frame += 25) lines += std::to_string(frame) + "\n";
  TempFolder::WriteText(taps, lines);
  SimParse p = ParseSimOptions(
      With(kFixedStart, {"--play", "--taps", taps, "--retry", "--frames", "20000", "--data-dir", (temp / "d").string()}));
  ASSERT_TRUE(p.options) << p.error;
  Simulator sim(*p.options);
  std::vector<SceneCounts> atLoad;  // three frames into each load: the main menu, built and started
  int load = sim.session().scene().loadCount(), framesIntoLoad = 0;
  // Forty samples are enough, so the loop usually has no need of all its frames; the assertion
  // after it catches a run that used them up first.
  while (!sim.Finished() && atLoad.size() < 40) {
    sim.Step();
    if (sim.session().scene().loadCount() != load) {
      load = sim.session().scene().loadCount();
      framesIntoLoad = 0;
    }
    // Testing for exactly 3 takes one sample per load. The counter is set to zero before it is
    // raised, so the frame in which the reload is noticed counts as the first.
    if (++framesIntoLoad == 3) atLoad.push_back(sim.Counts());
  }
  ASSERT_EQ(atLoad.size(), 40u) << "too few deaths to reload";
  // Loads differ a little (an interstitial may open at scene start), so the later loads must stay
  // within what the first ten held: anything left behind by a load would keep growing past that.
  SceneCounts most = atLoad[1];
  auto widen = [](auto& bound, auto value) { bound = std::max(bound, value); };
  // Index 0, the very first load, is left out of the bound. Entries 1 to 9 set it, field by field,
  // and entries 10 to 39 are then held against it.
  for (size_t i = 1; i < 10; ++i) {
    widen(most.objects, atLoad[i].objects);
    widen(most.components, atLoad[i].components);
    widen(most.routines, atLoad[i].routines);
    widen(most.tweens, atLoad[i].tweens);
    widen(most.pooledTiles, atLoad[i].pooledTiles);
    widen(most.eventHandlers, atLoad[i].eventHandlers);
  }
  for (size_t i = 10; i < atLoad.size(); ++i) {
    SCOPED_TRACE("load " + std::to_string(i + 1));
    EXPECT_LE(atLoad[i].objects, most.objects);
    EXPECT_LE(atLoad[i].components, most.components);
    EXPECT_LE(atLoad[i].routines, most.routines);
    EXPECT_LE(atLoad[i].tweens, most.tweens);
    EXPECT_LE(atLoad[i].pooledTiles, most.pooledTiles);
    EXPECT_LE(atLoad[i].eventHandlers, most.eventHandlers);
  }
}

}  // namespace
}  // namespace sb::test
