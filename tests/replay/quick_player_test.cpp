// A quick player at the window, played headless: clicks on the Play button's place 0.15 to 0.7 s
// apart (they close the daily reward window, press Play, tap during runs and press Retry), or on
// the advert's Skip or Close while one shows, uneven frame times, and a wall clock that stalls and is stepped
// back onto the device's as the window steps it. Every run recorded re-plays as it was played,
// ends on its last frame and keeps to the board's rules, the first run of the launch, the runs
// after retries and a run the player quits alike.
#include <gtest/gtest.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/input.h"
#include "engine/math.h"
#include "engine/time.h"
#include "engine/ui_button.h"
#include "engine/ui_canvas.h"
#include "engine/world.h"
#include "gameplay/player_script.h"
#include "replay/replay_format.h"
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

struct SittingCase {
  const char* name;
  uint32_t seed;
  const char* ads;  // the --ads mode, or nullptr for the settings' own
};

void PrintTo(const SittingCase& c, std::ostream* out) { *out << c.name; }

// splitmix64: the sitting's own draws, the same on every machine.
class Draws {
 public:
  explicit Draws(uint64_t seed) : state_(seed) {}
  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  int Between(int low, int high) { return low + static_cast<int>(Next() % static_cast<uint64_t>(high - low + 1)); }

 private:
  uint64_t state_;
};

constexpr int64_t kStartMillis = 1'700'000'013'250;
constexpr int kFrames = 4500;

class QuickPlayerTest : public testing::TestWithParam<SittingCase> {
 protected:
  // Plays the sitting; every run that ended (and the one quit at the end), in order.
  std::vector<Replay> Sit(const SittingCase& c) {
    SessionConfig config;
    config.dataDir = temp / "data";
    config.cacheDir = temp / "cache";
    config.seed = static_cast<int32_t>(c.seed);
    config.wallClockStart = static_cast<std::time_t>(kStartMillis / 1000);
    config.wallClockMillis = static_cast<int>(kStartMillis % 1000);
    config.playerKey = std::string(32, '\x11');
    config.screenSize = Vec2{540, 960};
    config.interactiveAds = true;  // as in the window: the player's clicks answer the adverts
    if (c.ads) config.adsMode = c.ads;
    ReplayRecorder recorder;
    recorder.Attach(config);
    std::vector<Replay> runs;
    recorder.onRunEnded = [&](const Replay& run) { runs.push_back(run); };
    GameSession session(config);
    const Vec2 play = ScreenPointOf(UiManger::Instance()->playButton->gameObject());
    Vec2 at = play;
    Draws draws(c.seed);
    int64_t device = kStartMillis;
    int nextClick = draws.Between(9, 42);
    bool release = false;
    float dt = 1 / 60.f;
    for (int frame = 0; frame < kFrames; ++frame) {
      // A frame of a busy window now and then stalls: the game is given the longest frame and
      // the wall clock is stepped back onto the device's.
      bool stall = draws.Between(0, 40) == 0;
      dt = stall ? kMaxFrameSeconds : static_cast<float>(draws.Between(11, 33)) / 1000.0f;
      device += stall ? draws.Between(60, 400) : static_cast<int64_t>(dt * 1000);
      if (int64_t step = Time::FollowDeviceClock(device)) recorder.NoteWallClockStep(step);
      InputFrame input;
      if (release) {
        input = InputFrame::ReleaseAt(at);
        release = false;
      } else if (frame == nextClick) {
        at = Target(session, play);
        input = InputFrame::PressAt(at);
        release = true;
        nextClick = frame + draws.Between(9, 42);
      }
      recorder.Frame(session, dt, input);
    }
    recorder.EndRunInProgress(session, dt);
    return runs;
  }

  // Where the player clicks: the advert's answer while one shows (they sit apart from the
  // panels' buttons), else the Play button's place.
  static Vec2 Target(GameSession& session, Vec2 play) {
    WorldScope reading(session.world());
    AdScreen* advert = session.scene().FindObjectOfType<AdScreen>();
    if (!advert) return play;
    for (Button* answer : {advert->skipButton, advert->closeButton})
      if (answer && answer->gameObject().activeInHierarchy()) return ScreenPointOf(answer->gameObject());
    return play;
  }

  LogCapture log;
  TempFolder temp;
};

TEST_P(QuickPlayerTest, EveryRunRePlaysAsPlayedAndKeepsToTheRules) {
  std::vector<Replay> runs = Sit(GetParam());
  ASSERT_GE(runs.size(), 8u) << "a sitting of quick retries";
  int afterAnAdvert = 0, withinAMinuteOfOne = 0;
  for (size_t k = 0; k < runs.size(); ++k) {
    SCOPED_TRACE("run " + std::to_string(k));
    std::optional<std::string> refusal = RunRules::Refusal(runs[k]);
    EXPECT_FALSE(refusal) << *refusal;
    ReplayFormat::Decoded sent = ReplayFormat::Decode(ReplayFormat::Encode(runs[k]));
    ASSERT_TRUE(sent.replay) << sent.error;
    ReplayPlayer player(*sent.replay);
    player.Run();
    nlohmann::json summary = nlohmann::json::parse(player.Summary());
    EXPECT_EQ(summary["isDead"], true) << summary.dump();
    EXPECT_EQ(summary.value("fellAtFrame", 0u), runs[k].frameTimes.size()) << summary.dump();
    EXPECT_EQ(summary["matchesRecording"], true) << summary.dump();
    // The main menu's interstitial ("video", the network's first placement) ready at the run's load.
    nlohmann::json carried = nlohmann::json::parse(runs[k].carried, nullptr, false);
    afterAnAdvert += carried.is_object() && carried.contains("placementAds") &&
                     carried["placementAds"]["placements"][0][0] == 2;
    // A full-screen advert came less than a minute before the run's load: its draw gave way.
    const nlohmann::json last = carried.is_object() && carried.contains("advertPacing")
                                    ? carried["advertPacing"].value("lastFullScreenAt", nlohmann::json())
                                    : nlohmann::json();
    withinAMinuteOfOne += last.is_number() && runs[k].clock.clock - last.get<float>() < 60;
  }
  if (!GetParam().ads) {
    EXPECT_GT(afterAnAdvert, 0) << "some run began with an advert ready to show";
    EXPECT_GT(withinAMinuteOfOne, 0) << "some run began within a minute of a full-screen advert";
  }
}

INSTANTIATE_TEST_SUITE_P(Sittings, QuickPlayerTest,
                         testing::Values(SittingCase{"AdvertsAsShipped", 1, nullptr},
                                         SittingCase{"AdvertsAsShippedAgain", 2, nullptr},
                                         SittingCase{"AdvertsThatNeverFill", 3, "never"}),
                         [](const testing::TestParamInfo<SittingCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace sb::test
