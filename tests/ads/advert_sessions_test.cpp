// When each network's full-screen advert comes over a session: the placement network's at a scene
// load (when its draw offers), the ad-unit network's as the player presses Retry, a rewarded
// video whenever the player asks, and never two within a minute of game time, whichever network's.
// Both networks are the simulated ones the game plays with; every draw offers, so the pacing alone
// decides.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "ads/interstitial_ads_script.h"
#include "ads/interstitial_moment.h"
#include "ads/interstitial_pacing.h"
#include "ads/rewarded_ads_button.h"
#include "ads/simple_interstitial_ad.h"
#include "engine/game_object.h"
#include "engine/random.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "engine/ui_button.h"
#include "engine/ui_rect_transform.h"
#include "engine/ui_text.h"
#include "sdk/ads/ad_screen.h"
#include "sdk/ads/simulated_placement_ads.h"
#include "sdk/ads/simulated_unit_ads.h"
#include "tests/engine/log_capture.h"
#include "tests/engine/scene_fixture.h"

namespace sb::test {
namespace {

// What happens next in a session.
enum class Step {
  Fall,      // the run under way ends at `at` s of game time: the game-over panel opens
  Retry,     // the press on Retry: the scene loads again (after an advert, if one comes)
  Rewarded,  // the player asks for the 30-diamond video, at the menu
  Wait,      // game time passes on whatever is open, up to `at`
};

struct Event {
  Step step;
  float at = 0;  // game clock, seconds
};

struct Session {
  const char* name;
  bool firstLaunch;
  std::vector<Event> events;
  // Each advert as it came: its caption and the game clock, in whole seconds.
  std::vector<std::string> adverts;
};

Event Fall(float at) { return {Step::Fall, at}; }
Event Wait(float at) { return {Step::Wait, at}; }
constexpr Event kRetry{Step::Retry};
constexpr Event kRewarded{Step::Rewarded};

// A clock millisecond whose reseeding draws an offering number (up to 30) for the placement network.
int OfferingMillisecond() {
  for (int ms = 0; ms < 1000; ++ms) {
    Random::InitState(ms);
    if (Random::Range(0, 101) <= 30) return ms;
  }
  return 0;
}

// An advert panel whose caption the network fills, so the test can read which advert it is.
Template CaptionedScreen() {
  return [](Scene& s) {
    GameObject* root = s.CreateObject("Advert");
    auto* screen = root->AddComponent<AdScreen>();
    screen->captionText = s.CreateObject("Caption", &root->transform)->AddComponent<Text>();
    return root;
  };
}

AdInventory Inventory() {
  AdInventory inventory;
  inventory.loadSeconds = 1;
  inventory.videoSeconds = 5;
  return inventory;  // each advert answers itself: watched to its end
}

class AdvertSessionTest : public SceneFixture, public testing::WithParamInterface<Session> {
 protected:
  void SetUp() override {
    PlacementAds::Install(&placement);
    UnitAds::Install(&units);
    units.Initialize("app");  // as the banner component does on its wake
    scene.RegisterScene("Game", [this](Scene& s) { Build(s); });
    scene.LoadSceneNow("Game");
  }
  void TearDown() override {
    SceneFixture::TearDown();
    PlacementAds::Install(nullptr);
    UnitAds::Install(nullptr);
  }

  // One load of the scene: the adverts' parts of the real one, in their order.
  void Build(Scene& s) {
    pacing = InterstitialPacing::ForLaunch(s, !GetParam().firstLaunch);
    auto* unit = s.CreateObject("Unit")->AddComponent<SimpleInterstitialAd>();
    unit->adShowProbability = 100;
    panel = s.CreateObject("GameOverMenu");
    moment = panel->AddComponent<InterstitialMoment>();
    moment->interstitial = unit;
    moment->pacing = pacing;
    panel->SetActive(false);
    GameObject* video = s.CreateObject("RewardedVideoButton");
    video->AddComponent<RectTransform>();
    videoButton = video->AddComponent<Button>();
    video->AddComponent<RewardedAdsButton>();
    // Last: its wake reseeds the generator its first frame draws from.
    Time::StepWallClock((kOffering - Time::LocalMilliseconds() + 1000) % 1000);
    s.CreateObject("Placement")->AddComponent<InterstitialAdsScript>()->pacing = pacing;
  }

  void Frame() {
    placement.Tick(dt);
    units.Tick(dt);
    SceneFixture::Frame();
    Watch();
  }
  // Notes an advert as it opens.
  void Watch() {
    AdScreen* screen = scene.FindObjectOfType<AdScreen>();
    if (screen && screen != seen) {
      seen = screen;
      shown.push_back(screen->captionText->text + " at " + std::to_string(std::lround(Time::Clock())));
    }
  }
  // Frames until the game clock reads `at` (an advert's standstill aside).
  void Until(float at) {
    ASSERT_LT(Time::Clock(), at) << "the session's times go forward";
    while (Time::Clock() < at - dt / 2) Frame();
  }
  void UntilNoAdvert() {
    for (int i = 0; i < 200 && scene.FindObjectOfType<AdScreen>(); ++i) Frame();
  }
  void Retry() {
    const int loads = scene.loadCount();
    if (!moment->TakeLeave([this] { scene.LoadScene("Game"); })) scene.LoadScene("Game");
    for (int i = 0; i < 200 && scene.loadCount() == loads; ++i) Frame();
    Frames(3);  // the new scene's first frame makes the placement network's draw
  }
  void Do(const Event& e) {
    switch (e.step) {
      case Step::Fall: Until(e.at); panel->SetActive(true); Frame(); break;
      case Step::Retry: Retry(); break;
      case Step::Rewarded: videoButton->Click(); Frames(3); break;
      case Step::Wait: Until(e.at); break;
    }
    UntilNoAdvert();
  }

  const int kOffering = OfferingMillisecond();
  LogCapture log;
  SimulatedPlacementAds placement{Inventory(), {"video", "rewardedVideo", "DoubleDiamond"}, CaptionedScreen()};
  SimulatedUnitAds units{Inventory(), CaptionedScreen(), nullptr};
  InterstitialPacing* pacing = nullptr;
  GameObject* panel = nullptr;
  InterstitialMoment* moment = nullptr;
  Button* videoButton = nullptr;
  AdScreen* seen = nullptr;
  std::vector<std::string> shown;
};

void PrintTo(const Session& s, std::ostream* out) { *out << s.name; }

TEST_P(AdvertSessionTest, AdvertsComeOneAtATimeAtCalmMoments) {
  Frames(3);
  for (const Event& e : GetParam().events) Do(e);
  EXPECT_EQ(shown, GetParam().adverts);
}

const char* const kPlacement = "Placement \"video\"";
const char* const kUnit = "Interstitial \"sb-interstitial-0001\"";
const char* const kRewardedVideo = "Placement \"rewardedVideo\"";

std::string At(const char* advert, int seconds) { return std::string(advert) + " at " + std::to_string(seconds); }

INSTANTIATE_TEST_SUITE_P(
    Sessions, AdvertSessionTest,
    testing::Values(
        // The launch's first load finds the placement still filling; the ad-unit interstitial
        // comes at the press on Retry, and the load it leads to gives way to it.
        Session{"ReturningPlayerLongRuns", false,
                {Fall(70), kRetry, Fall(140), kRetry, Fall(210), kRetry, Fall(280), kRetry},
                {At(kUnit, 70), At(kPlacement, 140), At(kPlacement, 210), At(kUnit, 280)}},
        // Quick runs: after an advert, nothing full-screen for a minute, at any load or retry.
        Session{"ReturningPlayerQuickRuns", false,
                {Fall(10), kRetry, Fall(35), kRetry, Fall(60), kRetry, Fall(85), kRetry, Fall(110), kRetry,
                 Fall(135), kRetry, Fall(160), kRetry},
                {At(kUnit, 10), At(kPlacement, 85), At(kPlacement, 160)}},
        // A new player's first three runs bring no ad-unit interstitial; the placement network's
        // draw at each load keeps its chance.
        Session{"FirstLaunch", true,
                {Fall(70), kRetry, Fall(140), kRetry, Fall(210), kRetry, Fall(280), kRetry},
                {At(kPlacement, 70), At(kPlacement, 140), At(kPlacement, 210), At(kUnit, 280)}},
        // A video the player asks for plays even just after an interstitial, and the next
        // interstitial gives way to it: the load at 205 would have shown one but for the video.
        Session{"RewardedVideoAfterAnInterstitial", false,
                {Fall(70), kRetry, Fall(140), kRetry, Wait(150), kRewarded, Fall(205), kRetry, Fall(215), kRetry},
                {At(kUnit, 70), At(kPlacement, 140), At(kRewardedVideo, 150), At(kPlacement, 215)}},
        Session{"RewardedVideosOneAfterAnother", false,
                {Fall(70), kRetry, Wait(72), kRewarded, Wait(77), kRewarded, Fall(97), kRetry, Fall(147), kRetry},
                {At(kUnit, 70), At(kRewardedVideo, 72), At(kRewardedVideo, 77), At(kPlacement, 147)}},
        // The game-over panel left up does not fill with adverts: only the press brings one.
        Session{"PanelLeftUp", false, {Fall(30), Wait(150), kRetry}, {At(kUnit, 150)}}),
    [](const auto& c) { return std::string(c.param.name); });

// A recording made from a load keeps what the pacing held then (the game's carried state); a
// re-play that hands it to its own load decides as the recorded load did.
TEST_P(AdvertSessionTest, ThePacingHandedToALoadDecidesAsTheOneItWasSavedFrom) {
  Frames(3);
  for (const Event& e : GetParam().events) Do(e);
  std::optional<nlohmann::json> saved = InterstitialPacing::Saved(scene);
  ASSERT_TRUE(saved);
  const float now = Time::Clock();
  const bool recent = pacing->RecentlyShown(now), allows = pacing->Allows(now);
  scene.Close();
  InterstitialPacing::HandToNextLoad(*saved);
  Scene replay;
  InterstitialPacing* taken = InterstitialPacing::ForLaunch(replay, true);
  EXPECT_EQ(taken->firstLaunch, GetParam().firstLaunch);
  EXPECT_EQ(taken->RecentlyShown(now), recent);
  EXPECT_EQ(taken->Allows(now), allows);
  EXPECT_EQ(InterstitialPacing::Saved(replay), saved);
  replay.Close();
}

}  // namespace
}  // namespace sb::test
