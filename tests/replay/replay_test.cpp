// Recorded runs played again: a window-style session (clicks, taps at screen points, uneven frame
// times, a retry) gives replays that end where the recording did, and edited replays do not.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "gameplay/play_state.h"
#include "gameplay/player_script.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/math.h"
#include "engine/ui_button.h"
#include "replay/replay_format.h"
#include "replay/replay_player.h"
#include "replay/replay_recorder.h"
#include "sim/autopilot.h"
#include "tests/engine/log_capture.h"
#include "tests/engine/temp_folder.h"
#include "ui/ui_manger.h"
#include "engine/world.h"

namespace sb::test {
namespace {

// Frame times of a busy window: never two alike in a row, between 1/90 and 1/30 s.
constexpr float kFrameTimes[] = {1 / 60.f, 1 / 58.f, 1 / 75.f, 1 / 33.f, 1 / 61.f, 1 / 90.f, 1 / 47.f};
// Open screen, below the score and above the banner: a tap there presses no button.
constexpr Vec2 kOpenScreen = {540, 1100};
// The player's public key the session plays with (any 32 bytes key a run).
const std::string kPlayerKey(32, '\x11');

// A recorded game in a World of its own, current while it lives (it is made outside any test).
class RecordedSession {
  World world_;
  WorldScope playing_{world_};

 public:
  explicit RecordedSession(const TempFolder& temp) {
    // A returning player's preferences: no first-run tutorial.
    std::filesystem::create_directories(temp / "data");
    TempFolder::WriteText(temp / "data" / "prefs.json", "{\"ints\": {\"HighestScore\": 3}}");
    SessionConfig config;
    config.dataDir = temp / "data";
    config.cacheDir = temp / "cache";
    config.seed = 777;
    config.wallClockStart = 1700000013;
    config.playerKey = kPlayerKey;
    recorder.Attach(config);
    session = std::make_unique<GameSession>(config);
  }
  ~RecordedSession() { session.reset(); }

  void Frame(const InputFrame& input = {}) {
    recorder.Frame(*session, kFrameTimes[frame++ % std::size(kFrameTimes)], input);
  }
  void Click(Button* button) {
    Vec2 at = ScreenPointOf(button->gameObject());
    Frame(InputFrame::PressAt(at));
    Frame(InputFrame::ReleaseAt(at));
  }
  // Play, let the bot tap (as presses on open screen) for a while, then stop tapping until the fall.
  Replay PlayOneRun(int tappingFrames) {
    Click(UiManger::Instance()->playButton);
    for (int i = 0; i < tappingFrames; ++i) {
      if (autopilot.WantsTap()) {
        Frame(InputFrame::PressAt(kOpenScreen));
        if (++i < tappingFrames) Frame(InputFrame::ReleaseAt(kOpenScreen));
      } else {
        Frame();
      }
    }
    for (int i = 0; i < 2000 && !PlayerScript::Instance()->isDead; ++i) Frame();
    EXPECT_TRUE(PlayerScript::Instance()->isDead);
    EXPECT_TRUE(recorder.lastRun().has_value());
    return recorder.lastRun().value_or(Replay{});
  }

  ReplayRecorder recorder;
  std::unique_ptr<GameSession> session;
  Autopilot autopilot;
  size_t frame = 0;
};

ReplayOutcome PlayAgain(const Replay& replay) {
  ReplayPlayer player(replay);
  player.Run();
  return player.Outcome();
}

void ExpectSameOutcome(const ReplayOutcome& a, const ReplayOutcome& b) {
  EXPECT_EQ(a.score, b.score);
  EXPECT_EQ(a.diamonds, b.diamonds);
  EXPECT_EQ(a.ball.x, b.ball.x);
  EXPECT_EQ(a.ball.y, b.ball.y);
  EXPECT_EQ(a.ball.z, b.ball.z);
}

bool SameOutcome(const ReplayOutcome& a, const ReplayOutcome& b) {
  return a.score == b.score && a.diamonds == b.diamonds && a.ball.x == b.ball.x && a.ball.z == b.ball.z;
}

class ReplayTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    LogCapture quiet;
    TempFolder temp;
    RecordedSession s(temp);
    first = new Replay(s.PlayOneRun(900));
    for (int i = 0; i < 60; ++i) s.Frame();
    s.Click(UiManger::Instance()->retryButton);
    retry = new Replay(s.PlayOneRun(400));
    best = new std::string(TempFolder::ReadText(ReplayRecorder::BestRunPath()));
  }
  static void TearDownTestSuite() {
    delete first;
    delete retry;
    delete best;
  }
  LogCapture log;
  static Replay* first;
  static Replay* retry;
  static std::string* best;
};
Replay* ReplayTest::first = nullptr;
Replay* ReplayTest::retry = nullptr;
std::string* ReplayTest::best = nullptr;

TEST_F(ReplayTest, ARecordedRunAndItsReplayEndAlike) {
  ASSERT_GT(first->outcome.score, 10) << "the bot should have scored before it stopped tapping";
  EXPECT_GT(first->inputs.size(), 20u);
  ReplayFormat::Decoded decoded = ReplayFormat::Decode(ReplayFormat::Encode(*first));
  ASSERT_TRUE(decoded.replay) << decoded.error;
  ExpectSameOutcome(PlayAgain(*decoded.replay), first->outcome);
}

// A re-play has no analytics, no share sheet, no server, on purpose: nothing there is an error.
TEST_F(ReplayTest, AReplayLogsNoErrorForWhatItLeavesOut) {
  PlayAgain(*first);
  for (const LogCapture::Line& line : log.lines) EXPECT_NE(line.level, LogLevel::Error) << line.text;
}

TEST_F(ReplayTest, ARunAfterARetryStartsFromTheStateItsLoadFound) {
  ASSERT_GT(retry->outcome.score, 3);
  EXPECT_GT(retry->clock.preciseClock, 10.0) << "the retry began mid-session";
  EXPECT_NE(retry->prefs.find("HighestScore"), std::string::npos);
  EXPECT_EQ(retry->publicKey, kPlayerKey) << "every run of the session is keyed alike";
  ExpectSameOutcome(PlayAgain(*retry), retry->outcome);
}

TEST_F(ReplayTest, TheBestRunIsKeptInTheDataFolder) {
  ReplayFormat::Decoded kept = ReplayFormat::Decode(*best);
  ASSERT_TRUE(kept.replay) << kept.error;
  int top = std::max(first->outcome.score, retry->outcome.score);
  EXPECT_EQ(kept.replay->outcome.score, top);
}

TEST(ReplayAtCloseTest, ARunUnderWayWhenTheGameClosesIsKeptAndRepeats) {
  LogCapture log;
  TempFolder temp;
  RecordedSession s(temp);
  std::vector<Replay> sent;
  s.recorder.onRunEnded = [&](const Replay& run) { sent.push_back(run); };
  for (int i = 0; i < 30; ++i) s.Frame();
  s.recorder.EndRunInProgress(*s.session, 1 / 60.f);
  EXPECT_TRUE(sent.empty()) << "nothing to keep in the menu";
  s.Click(UiManger::Instance()->playButton);
  for (int i = 0; i < 600; ++i) s.Frame(s.autopilot.WantsTap() ? InputFrame::PressAt(kOpenScreen) : InputFrame{});
  ASSERT_FALSE(PlayerScript::Instance()->isDead);
  s.recorder.EndRunInProgress(*s.session, 1 / 60.f);
  EXPECT_TRUE(PlayerScript::Instance()->isDead) << "the game itself ended the run, as a fall";
  s.recorder.EndRunInProgress(*s.session, 1 / 60.f);
  ASSERT_EQ(sent.size(), 1u) << "the run is sent once";
  EXPECT_GT(sent[0].outcome.score, 3);
  EXPECT_TRUE(std::filesystem::exists(ReplayRecorder::BestRunPath())) << "a best run is kept";
  Replay run = *ReplayFormat::Decode(ReplayFormat::Encode(sent[0])).replay;
  s.session.reset();
  // Re-played, it ends as the fall it is recorded as, on its last frame: the board ranks it.
  ReplayPlayer player(run);
  player.Run();
  ExpectSameOutcome(player.Outcome(), run.outcome);
  nlohmann::json summary = nlohmann::json::parse(player.Summary());
  EXPECT_EQ(summary["isDead"], true) << summary.dump();
  EXPECT_EQ(summary.value("fellAtFrame", 0u), run.frameTimes.size()) << summary.dump();
}

// Keys read by the menu are inputs like any other: a run begun by Space after Escape closed the
// shop re-plays from what the recording kept of them.
TEST(ReplayOfKeysTest, ARunStartedAndSteeredByKeysRepeats) {
  LogCapture log;
  TempFolder temp;
  RecordedSession s(temp);
  for (int i = 0; i < 5; ++i) s.Frame();
  s.Click(UiManger::Instance()->shopButton);
  for (int i = 0; i < 30; ++i) s.Frame();
  InputFrame escape, space;
  escape.backKey = true;
  space.keyTap = true;
  s.Frame(escape);
  s.Frame(space);
  ASSERT_NE(PlayerScript::Instance()->playState, PlayState::MAINMENU) << "Space pressed Play once the shop closed";
  for (int i = 0; i < 900; ++i) s.Frame(s.autopilot.WantsTap() ? space : InputFrame{});
  for (int i = 0; i < 2000 && !PlayerScript::Instance()->isDead; ++i) s.Frame();
  ASSERT_TRUE(s.recorder.lastRun());
  Replay run = *s.recorder.lastRun();
  s.session.reset();
  EXPECT_GT(run.outcome.score, 10);
  ReplayFormat::Decoded decoded = ReplayFormat::Decode(ReplayFormat::Encode(run));
  ASSERT_TRUE(decoded.replay) << decoded.error;
  EXPECT_TRUE(std::any_of(decoded.replay->inputs.begin(), decoded.replay->inputs.end(),
                          [](const ReplayInput& in) { return in.input.backKey; }));
  ExpectSameOutcome(PlayAgain(*decoded.replay), run.outcome);
}

struct Edit {
  const char* name;
  void (*apply)(Replay&);
};

class EditedReplayTest : public ReplayTest, public testing::WithParamInterface<Edit> {};

TEST_P(EditedReplayTest, GivesAnotherRun) {
  Replay edited = *first;
  GetParam().apply(edited);
  EXPECT_FALSE(SameOutcome(PlayAgain(edited), first->outcome));
}

// The middle tap of the run: a press on open screen.
ReplayInput& MiddleTap(Replay& r) {
  std::vector<ReplayInput*> taps;
  for (ReplayInput& in : r.inputs)
    if (in.input.pointerPressed && in.input.pointerPosition.x == kOpenScreen.x) taps.push_back(&in);
  return *taps[taps.size() / 2];
}

const Edit kEdits[] = {
    {"OneTapFiveFramesLater", [](Replay& r) { MiddleTap(r).frame += 5; }},
    {"OneTapLeftOut", [](Replay& r) { MiddleTap(r).input.pointerPressed = false; }},
    // The tiles reseed from the wall clock's second: another start lays another path.
    {"WallClockSevenSecondsLater", [](Replay& r) { r.clock.wallStart += 7; }},
    {"AnotherGeneratorState", [](Replay& r) { r.random.x ^= 0x5a5a; }},
    // Without the stored best score the first-run tutorial holds the ball at its first turns.
    {"PreferencesLeftOut", [](Replay& r) { r.prefs.clear(); }},
    // Every reseed mixes in the key's salt: the same inputs under another key lay another path.
    {"PlayedUnderAnotherKey", [](Replay& r) { r.publicKey[0] ^= 1; }},
    {"KeyLeftOut", [](Replay& r) { r.publicKey.clear(); }},
};
INSTANTIATE_TEST_SUITE_P(Edits, EditedReplayTest, testing::ValuesIn(kEdits),
                         [](const testing::TestParamInfo<Edit>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace sb::test
