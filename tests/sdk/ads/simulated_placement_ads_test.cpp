// The simulated placement network: fill after so much frame time, notifications one a frame,
// and each show mode's notifications.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/time.h"
#include "scene/ads_layout.h"
#include "sdk/ads/ad_screen.h"
#include "sdk/ads/simulated_placement_ads.h"
#include "tests/sdk/ads/network_fixture.h"
#include "engine/log.h"
#include "engine/scene.h"

namespace sb::test {
namespace {

struct Recorder : PlacementAdsListener {
  std::vector<std::string> heard;
  void OnPlacementReady(const std::string& id) override { heard.push_back("ready " + id); }
  void OnPlacementError(const std::string&) override { heard.push_back("error"); }
  void OnPlacementStart(const std::string& id) override { heard.push_back("start " + id); }
  void OnPlacementFinish(const std::string& id, ShowResult r) override {
    // The result is written as its number: 0 for a failed show, 1 for a skipped one, 2 for one
    // watched to the end.
    heard.push_back("finish " + id + " " + std::to_string(static_cast<int>(r)));
  }
};

class SimulatedPlacementAdsTest : public NetworkFixture {
 protected:
  // Can be called again within a test: it replaces the network and forgets what was heard. The
  // tick captures the fixture, not the network, so it drives whichever one is current.
  void Make(const char* mode = "ready") {
    AdInventory inventory;
    inventory.ApplyMode(mode);
    ads = std::make_unique<SimulatedPlacementAds>(inventory, std::vector<std::string>{"video", "rewardedVideo"},
                                                  AdScreenTemplate());
    ads->AddListener(&recorder);
    tick = [this](float seconds) { ads->Tick(seconds); };
    recorder.heard.clear();
  }

  // Declared before ads so that it outlives the network, which is given its address.
  Recorder recorder;
  std::unique_ptr<SimulatedPlacementAds> ads;
};

TEST_F(SimulatedPlacementAdsTest, FillsAfterASecondOfFramesAndTellsOneNotificationAFrame) {
  Make();
  ads->Initialize("game", false);
  ads->Initialize("other", true);  // ignored
  // Nine steps of 0.1 s stay under the one-second load time; the tenth reaches it. Both placements
  // fill in that step, but the second is told a frame later.
  Steps(9);
  EXPECT_FALSE(ads->IsReady());
  Step();
  EXPECT_TRUE(ads->IsReady());
  EXPECT_TRUE(ads->IsReady("rewardedVideo"));
  EXPECT_FALSE(ads->IsReady("unknown"));
  EXPECT_EQ(recorder.heard, std::vector<std::string>{"ready video"});
  Step();
  EXPECT_EQ(recorder.heard, (std::vector<std::string>{"ready video", "ready rewardedVideo"}));
  EXPECT_EQ(log.Count(LogLevel::Info), 1u);
}

TEST_F(SimulatedPlacementAdsTest, NothingIsReadyBeforeInitialisingOrWithoutFill) {
  for (const char* mode : {"never", "fail-load"}) {
    Make(mode);
    ads->Initialize("game", false);
    Steps(30);
    EXPECT_FALSE(ads->IsReady("video")) << mode;
  }
  // Without Initialize three seconds bring no fill, and Show answers with an error and a finish of
  // 0.
  Make();
  Steps(30);
  EXPECT_FALSE(ads->IsReady("video"));
  ads->Show("video");
  Steps(3);
  EXPECT_EQ(recorder.heard, (std::vector<std::string>{"error", "finish video 0"}));
}

struct ShowCase {
  const char* mode;
  float seconds;  // frame time the show takes to finish
  std::vector<std::string> heard;
};

class SimulatedPlacementShow : public SimulatedPlacementAdsTest, public testing::WithParamInterface<ShowCase> {};

TEST_P(SimulatedPlacementShow, TellsHowTheShowEnded) {
  Make(GetParam().mode);
  ads->Initialize("game", false);
  // Ten steps fill the placements and the eleventh tells the second, so no ready notification is
  // left to turn up after the clear.
  Steps(12);
  recorder.heard.clear();
  ads->Show("rewardedVideo");
  // In the table 0 seconds marks a show that opens no advert, which then must not hold the game
  // either.
  bool screen = scene.FindObjectOfType<AdScreen>() != nullptr;
  EXPECT_EQ(screen, GetParam().seconds > 0);
  EXPECT_EQ(Time::GameHeld(), screen);
  // The three extra steps leave room for notifications told one a frame and for a quotient cut
  // down to a whole number: 5 s at 0.1 gives 50 + 3 steps.
  Steps(static_cast<int>(GetParam().seconds / dt) + 3);
  EXPECT_EQ(recorder.heard, GetParam().heard);
  EXPECT_FALSE(Time::GameHeld());
  EXPECT_EQ(scene.FindObjectOfType<AdScreen>(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, SimulatedPlacementShow,
    testing::Values(ShowCase{"ready", 5, {"start rewardedVideo", "finish rewardedVideo 2"}},
                    ShowCase{"skip", 1, {"start rewardedVideo", "finish rewardedVideo 1"}},
                    ShowCase{"fail-show", 0, {"error", "finish rewardedVideo 0"}}),
    [](const auto& c) {
      // Test names may hold only letters, digits and underscores, so fail-show becomes failshow.
      std::string name = c.param.mode;
      std::erase(name, '-');
      return name;
    });

}  // namespace
}  // namespace sb::test
