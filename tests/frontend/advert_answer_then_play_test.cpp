// The window's pointer as its callbacks deliver it, with an advert up over the menu: the player
// answers the advert and presses Play at once, both within one slow frame. The advert goes, the
// run starts, and its recording (what the game heard, frame by frame) re-plays as it was played and
// keeps to the board's rules. Headless: the collector and the session need no window.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/time.h"
#include "engine/ui_button.h"
#include "engine/world.h"
#include "frontend/input_collector.h"
#include "gameplay/player_script.h"
#include "replay/replay_player.h"
#include "replay/replay_recorder.h"
#include "replay/run_rules.h"
#include "scene/game_session.h"
#include "sdk/ads/ad_screen.h"
#include "tests/engine/log_capture.h"
#include "tests/engine/temp_folder.h"
#include "ui/ui_manger.h"

namespace sb::test {
namespace {

enum class Edge { DownOnAdvert, UpOnAdvert, DownOnPlay, UpOnPlay };

struct AnswerCase {
  const char* name;
  // Whose advert: the ad-unit network's as Retry is pressed (the menu of a new load follows once
  // it closes), or the placement network's over the menu.
  std::string caption;
  // Each frame's events, the first frame's with the advert up; the second frame is the slow one.
  std::vector<std::vector<Edge>> polls;
};

void PrintTo(const AnswerCase& c, std::ostream* out) { *out << c.name; }

// The slow frame is the longest a window gives.
constexpr float kFrame = 1 / 60.f, kSlowFrame = kMaxFrameSeconds;

class AdvertAnswerThenPlayTest : public testing::TestWithParam<AnswerCase> {
 protected:
  void SetUp() override {
    SessionConfig config;
    config.dataDir = temp / "data";
    config.cacheDir = temp / "cache";
    config.seed = 1;
    config.wallClockStart = static_cast<std::time_t>(1'700'000'013);
    config.wallClockMillis = 250;
    config.screenSize = Vec2{540, 960};
    config.interactiveAds = true;  // as in the window: the player's clicks answer the adverts
    recorder.Attach(config);
    recorder.onRunEnded = [this](const Replay& run) { runs.push_back(run); };
    session.emplace(config);
    WorldScope reading(session->world());
    play = ScreenPointOf(UiManger::Instance()->playButton->gameObject());
  }

  void Frame(float dt = kFrame) {
    recorder.Frame(*session, dt, input.Frame().input);
    input.BeginFrame();
  }
  void ClickAt(Vec2 at) {
    input.OnCursor(at.x, at.y, 1, 1);
    input.OnPrimaryButton(true);
    input.OnPrimaryButton(false);
    Frame();
  }
  AdScreen* Advert() {
    WorldScope reading(session->world());
    return session->scene().FindObjectOfType<AdScreen>();
  }
  // Quick runs, pressing Play and Retry (they share a place) until the advert comes up; others
  // are skipped.
  AdScreen* UntilAnAdvert(const std::string& caption) {
    for (int frame = 0; frame < 40'000; ++frame) {
      if (AdScreen* advert = Advert()) {
        WorldScope reading(session->world());
        if (advert->captionText->text.starts_with(caption)) return advert;
        for (int i = 0; i < 30; ++i) Frame();
        ClickAt(ScreenPointOf(advert->skipButton->gameObject()));
      } else if (frame % 40 == 0)
        ClickAt(play);
      else
        Frame();
    }
    return nullptr;
  }
  void Send(Edge e, Vec2 answer) {
    Vec2 at = e == Edge::DownOnAdvert || e == Edge::UpOnAdvert ? answer : play;
    input.OnCursor(at.x, at.y, 1, 1);
    input.OnPrimaryButton(e == Edge::DownOnAdvert || e == Edge::DownOnPlay);
  }

  LogCapture log;
  TempFolder temp;
  ReplayRecorder recorder;
  std::vector<Replay> runs;
  std::optional<GameSession> session;
  InputCollector input;
  Vec2 play;
};

TEST_P(AdvertAnswerThenPlayTest, TheAdvertGoesTheRunStartsAndItsRecordingRePlays) {
  AdScreen* advert = UntilAnAdvert(GetParam().caption);
  ASSERT_NE(advert, nullptr) << GetParam().caption;
  for (int i = 0; i < 30; ++i) Frame();
  Vec2 answer;
  {
    WorldScope reading(session->world());
    answer = ScreenPointOf(advert->skipButton->gameObject());
  }
  for (size_t k = 0; k < GetParam().polls.size(); ++k) {
    for (Edge e : GetParam().polls[k]) Send(e, answer);
    Frame(k == 1 ? kSlowFrame : kFrame);
  }
  Frame();
  EXPECT_EQ(Advert(), nullptr) << "the press on Skip closed the advert";
  {
    WorldScope reading(session->world());
    EXPECT_FALSE(UiManger::Instance()->mainMenuPanel->activeSelf()) << "the press on Play started the run";
  }
  size_t ended = runs.size();
  // Taps now and then, as the quick runs before: the ball soon falls.
  for (int i = 0; i < 4000 && runs.size() == ended; ++i) i % 40 == 0 ? ClickAt(play) : Frame();
  ASSERT_EQ(runs.size(), ended + 1);
  const Replay& run = runs.back();
  std::optional<std::string> refusal = RunRules::Refusal(run);
  EXPECT_FALSE(refusal) << *refusal;
  ReplayPlayer player(run);
  player.Run();
  nlohmann::json summary = nlohmann::json::parse(player.Summary());
  EXPECT_EQ(summary["matchesRecording"], true) << summary.dump();
  EXPECT_EQ(summary.value("fellAtFrame", 0u), run.frameTimes.size()) << summary.dump();
}

using E = Edge;
const char* const kAtRetry = "Interstitial";
const char* const kAtTheMenu = "Placement";
const std::vector<std::vector<Edge>> kReleaseThenPress{{E::DownOnAdvert}, {E::UpOnAdvert, E::DownOnPlay}, {E::UpOnPlay}};
const std::vector<std::vector<Edge>> kBothClicks{{}, {E::DownOnAdvert, E::UpOnAdvert, E::DownOnPlay, E::UpOnPlay}};
const std::vector<std::vector<Edge>> kOneAfterTheOther{{}, {E::DownOnAdvert, E::UpOnAdvert}, {E::DownOnPlay, E::UpOnPlay}};
INSTANTIATE_TEST_SUITE_P(
    Answers, AdvertAnswerThenPlayTest,
    testing::Values(
        AnswerCase{"AtRetryReleaseOnSkipThenPressOnPlay", kAtRetry, kReleaseThenPress},
        AnswerCase{"AtRetryBothClicksInOneFrame", kAtRetry, kBothClicks},
        AnswerCase{"AtRetryPlayClickedTheFrameAfter", kAtRetry, kOneAfterTheOther},
        AnswerCase{"AtTheMenuReleaseOnSkipThenPressOnPlay", kAtTheMenu, kReleaseThenPress},
        AnswerCase{"AtTheMenuBothClicksInOneFrame", kAtTheMenu, kBothClicks},
        AnswerCase{"AtTheMenuPlayClickedTheFrameAfter", kAtTheMenu, kOneAfterTheOther}),
    [](const testing::TestParamInfo<AnswerCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace sb::test
