// The window going away (unfocused or minimised) holds a run still and lets the menus go on:
// fake focus events through the input collector, the game drawn in a hidden window.
#include "frontend/focus_pause.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/mesh_renderer.h"
#include "engine/time.h"
#include "frontend/scene_renderer.h"
#include "frontend/screen_capture.h"
#include "gameplay/camera_move.h"
#include "gameplay/player_script.h"
#include "replay/replay_player.h"
#include "replay/replay_recorder.h"
#include "scene/game_session.h"
#include "services/daily_rewards.h"
#include "sim/autopilot.h"
#include "sim/sim_options.h"
#include "tests/frontend/window_fixture.h"
#include "ui/ui_manger.h"
#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/preference_store.h"
#include "engine/scene.h"
#include "engine/transform.h"

namespace sb {
namespace {

// Keeps every pause call in order, so a test can check both the values and that none was repeated.
class PauseProbe : public Component {
 public:
  std::vector<bool> calls;
  void OnApplicationPause(bool paused) override { calls.push_back(paused); }
};

enum class AwayHow { Unfocused, Minimised };

struct AwayCase {
  const char* name;
  bool inRun;  // away during a run, or in the main menu
  AwayHow how;
};

class FocusPauseTest : public test::WindowFixture, public testing::WithParamInterface<AwayCase> {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    // If the window fixture skipped or failed, nothing is built. TearDown still runs then, and
    // resetting empty pointers does nothing.
    if (IsSkipped() || HasFatalFailure()) return;
    // Written before the session that gets this folder as its data directory. The temporary stream
    // closes at the end of the statement, so the file is complete by then. SetUp runs after
    // construction, so a derived fixture's Prefs is the one called.
    std::ofstream(folder / "prefs.json") << Prefs();
    SessionConfig config;
    config.dataDir = folder;
    config.seed = 4;
    config.wallClockStart = start;
    // Both clocks start at the same instant; this one counts milliseconds.
    deviceMillis = static_cast<double>(start) * 1000;
    // The recorder is attached to the config before the session is built from it.
    recorder.Attach(config);
    session = std::make_unique<GameSession>(config);
    probe = session->scene().CreateObject("PauseProbe")->AddComponent<PauseProbe>();
    sceneRenderer = std::make_unique<SceneRenderer>(renderer);
    away = std::make_unique<FocusPause>(*session, nullptr, &recorder);
    away->SetDeviceClock([this] { return static_cast<int64_t>(deviceMillis); });
  }
  // A returning player: no tutorial stops the ball.
  virtual std::string Prefs() const { return R"({"ints": {"HighestScore": 9}})"; }
  // Reverse order of building: away works on the session, so it goes first, and the window goes
  // last.
  void TearDown() override {
    away.reset();
    session.reset();
    WindowFixture::TearDown();
  }

  void Frame() {
    // A button still held from before is let go first, so a tap by the autopilot is a fresh press
    // and not one long hold.
    if (collector.Frame().input.pointerHeld) collector.OnPrimaryButton(false);
    if (driving && autopilot.WantsTap()) {
      collector.OnCursor(width * 0.5, height * 0.5, 1, 1);
      collector.OnPrimaryButton(true);
    }
    const WindowFrame& frame = collector.Frame();
    // The device clock moves on every frame, whether or not the game is held. As a double it keeps
    // the fraction of 16.67 ms.
    deviceMillis += 1000.0 / 60;
    // The pause logic takes the window's state and is handed the drawing as a callback, in which
    // the pixels are read straight after the draw. BeginFrame comes last, once this frame's events
    // have been used.
    away->Frame(frame, 1.0f / 60, [&] {
      sceneRenderer->Draw(session->scene(), width, height);
      if (capture) ScreenCapture::ReadPixels(width, height, pixels);
    });
    collector.BeginFrame();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  // Goes from the menu into a moving run: play button, ten frames, the starting tap, then two
  // seconds steered by the autopilot. An assertion that fails here ends only this helper, not the
  // calling test.
  void StartRun() {
    PressAndRelease(ScreenPointOf(UiManger::Instance()->playButton->gameObject()));
    Frames(10);
    PressAndRelease({width * 0.5f, height * 0.5f});  // the first tap sends the ball off
    driving = true;
    Frames(120);
    driving = false;
    ASSERT_EQ(PlayerScript::Instance()->GetPlayState(), PlayState::NORMAL);
  }
  void PressAndRelease(Vec2 at) {
    collector.OnCursor(at.x, at.y, 1, 1);
    collector.OnPrimaryButton(true);
    Frame();
    Frame();
  }
  void GoAway(bool gone) {
    if (GetParam().how == AwayHow::Unfocused)
      collector.OnFocus(!gone);
    else
      collector.OnIconify(gone);
  }
  // Where everything drawn in the world stands, and the clock.
  std::vector<float> WorldState() const {
    std::vector<MeshRenderer*> meshes;
    session->scene().FindObjectsOfType(meshes, true);
    // The clock and the frame count come first; the test below reads the count back as element 1.
    std::vector<float> state{Time::Clock(), float(Time::FrameCount())};
    for (MeshRenderer* m : meshes) {
      Vec3 p = m->transform().position();
      state.insert(state.end(), {p.x, p.y, p.z});
    }
    Vec3 camera = CameraMove::Instance()->transform().position();
    state.insert(state.end(), {camera.x, camera.y, camera.z});
    return state;
  }

  std::time_t start = *ParseLocalClock("2026-12-23T10:00:00");
  double deviceMillis = 0;  // the faked device clock, a frame's time on at each frame
  InputCollector collector;
  ReplayRecorder recorder;
  Autopilot autopilot;
  bool driving = false;
  bool capture = false;  // read the drawn frame back
  std::unique_ptr<GameSession> session;
  std::unique_ptr<SceneRenderer> sceneRenderer;
  std::unique_ptr<FocusPause> away;
  PauseProbe* probe = nullptr;
  std::vector<uint8_t> pixels;
};

TEST_P(FocusPauseTest, ARunWaitsWhileAwayAndTheMenusGoOn) {
  Frames(3);
  if (GetParam().inRun) StartRun();
  ASSERT_FALSE(PlayerScript::Instance()->isDead);

  GoAway(true);
  capture = true;
  // One frame passes before the snapshot, so the focus change has been handled and the state is
  // the one expected to stay.
  Frame();
  std::vector<float> before = WorldState();
  std::vector<uint8_t> picture = pixels;
  // 150 frames are 2.5 seconds with no taps.
  Frames(150);  // away long enough for a moving ball to have left the path
  capture = false;
  EXPECT_EQ(away->Holding(), GetParam().inRun);
  if (GetParam().inRun) {
    // Floats are compared exactly: a held world is not stepped at all, so even the smallest drift
    // is an error.
    EXPECT_EQ(WorldState(), before) << "the world moved while the player was away";
    EXPECT_EQ(pixels, picture) << "the held frame is drawn unchanged";
  } else {
    // In the menu each of the 150 frames must count, none lost to the hold.
    EXPECT_EQ(Time::FrameCount(), int(before[1]) + 150) << "the menu goes on";
  }
  // One call for the whole absence, not one per frame, and the menu gets it too.
  EXPECT_EQ(probe->calls, std::vector<bool>{true});

  // Coming back with a click on the window: that click is no tap.
  const int score = PlayerScript::Instance()->ScoreNum;
  // The press arrives before the focus event but in the same frame, so the frame that resumes must
  // drop it.
  collector.OnCursor(width * 0.5, height * 0.5, 1, 1);
  collector.OnPrimaryButton(true);
  GoAway(false);
  Frame();
  EXPECT_EQ(PlayerScript::Instance()->ScoreNum, score) << "the click that refocused the window scored";
  // A resumed run needs the autopilot again, or the ball would leave the path during the next 30
  // frames.
  driving = GetParam().inRun;
  Frames(30);
  EXPECT_FALSE(away->Holding());
  EXPECT_NE(WorldState(), before);
  EXPECT_FALSE(PlayerScript::Instance()->isDead) << "the run goes on where it stopped";
  EXPECT_EQ(probe->calls, (std::vector<bool>{true, false}));
}

INSTANTIATE_TEST_SUITE_P(Away, FocusPauseTest,
                         testing::Values(AwayCase{"UnfocusedDuringARun", true, AwayHow::Unfocused},
                                         AwayCase{"MinimisedDuringARun", true, AwayHow::Minimised},
                                         AwayCase{"UnfocusedInTheMenu", false, AwayHow::Unfocused}),
                         [](const testing::TestParamInfo<AwayCase>& c) { return std::string(c.param.name); });

// The last daily reward claimed 23 hours before the launch: the next is due in an hour.
class HeldRunClockTest : public FocusPauseTest {
 protected:
  std::string Prefs() const override {
    // The round-trip form is the one the claim time is stored in, and the test parses it back the
    // same way.
    std::string claimed = LocalDateTime::FromUnixSeconds(start - 23 * 3600).ToRoundTripString();
    return R"({"ints": {"HighestScore": 9, "LastReward": 1}, "strings": {"LastRewardTime": ")" + claimed + "\"}}";
  }
  static DailyRewards* Calendar() { return DailyRewards::_instance->get(); }
  // Seconds since the epoch of a calendar time.
  static double Seconds(LocalDateTime t) { return (t - LocalDateTime::FromUnixSeconds(0)).TotalSeconds(); }
};

TEST_F(HeldRunClockTest, ThreeHoursAwayDuringARunLeaveTheCountdownAndTheClaimTimeRight) {
  Frames(3);
  StartRun();
  // 3600 seconds less the few that the start of the run took.
  ASSERT_GT(Calendar()->GetTimeDifference().TotalSeconds(), 3000) << "an hour left at the start";
  // Called directly and not through GoAway, which needs a case parameter that a plain TEST_F does
  // not have.
  collector.OnFocus(false);
  Frames(10);
  ASSERT_TRUE(away->Holding());
  // Only the device clock jumps, and no frames run for the three hours, so the game has to find
  // the gap by reading that clock.
  deviceMillis += 3 * 3600 * 1000.0;  // the player went out
  Frames(10);
  collector.OnFocus(true);
  // A single frame after the return must be enough to put the time right.
  Frame();
  const double deviceNow = deviceMillis / 1000;
  EXPECT_NEAR(static_cast<double>(Time::WallClockSeconds()), deviceNow, 1.0);
  EXPECT_NEAR(Seconds(Calendar()->now), deviceNow, 1.0) << "set right on resume";
  // One hour left minus three hours away gives -2 hours; the 5 seconds cover the frames run so
  // far.
  EXPECT_NEAR(Calendar()->GetTimeDifference().TotalSeconds(), -2 * 3600, 5.0) << "due two hours ago";
  // The stored last reward is 1, so the next one is 2.
  ASSERT_EQ(Calendar()->availableReward, 2);
  Calendar()->ClaimPrize();
  std::optional<LocalDateTime> stored = LocalDateTime::ParseRoundTrip(PlayerPrefs::GetString("LastRewardTime"));
  ASSERT_TRUE(stored);
  EXPECT_NEAR(Seconds(*stored), deviceNow, 1.0) << "the claim is stored at the device's time";

  // The run, the three hours' step included, plays again the same.
  driving = true;
  Frames(60);
  driving = false;
  // With nobody steering, the run comes to its end and the recorder then has it. The limit of 3000
  // frames turns a run that never ends into a failure instead of an endless loop.
  for (int i = 0; i < 3000 && !recorder.lastRun(); ++i) Frame();
  ASSERT_TRUE(recorder.lastRun());
  // Copied out, so the replay does not depend on the recorder.
  Replay run = *recorder.lastRun();
  // The jump of the clock must be in the recording, or the replayed game would see a different
  // time from the one played.
  EXPECT_FALSE(run.wallSteps.empty());
  // The played session is taken down before the replay starts, so the two do not run side by side.
  away.reset();
  session.reset();
  ReplayPlayer player(run);
  player.Run();
  EXPECT_NE(player.Summary().find("\"matchesRecording\":true"), std::string::npos) << player.Summary();
}

}  // namespace
}  // namespace sb
