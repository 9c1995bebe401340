// When the ad-unit interstitial interrupts: as the player leaves the game-over panel by Retry
// (never at the fall, never while the panel is up), never in a new player's first three runs,
// and at most once in three minutes of play.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads/interstitial_moment.h"
#include "ads/interstitial_pacing.h"
#include "ads/simple_interstitial_ad.h"
#include "engine/game_object.h"
#include "engine/scene.h"
#include "tests/engine/scene_fixture.h"
#include "tests/support/fake_unit_ads.h"

namespace sb::test {
namespace {

struct Session {
  const char* name;
  bool firstLaunch;
  float playSeconds;   // of each run, up to the fall
  float panelSeconds;  // the game-over panel stays up this long before the retry
  std::vector<bool> shownAfterRun;
};

class InterstitialMomentTest : public SceneFixture, public testing::WithParamInterface<Session> {
 protected:
  void SetUp() override {
    scene.BeginBuild();
    ad = scene.CreateObject("Ads")->AddComponent<SimpleInterstitialAd>();
    ad->adShowProbability = 100;  // every load offers one: the moment alone decides
    panel = scene.CreateObject("GameOverMenu");
    moment = panel->AddComponent<InterstitialMoment>();
    moment->interstitial = ad;
    moment->pacing = InterstitialPacing::ForLaunch(scene, !GetParam().firstLaunch);
    panel->SetActive(false);
    scene.EndBuild();
    ASSERT_EQ(units.interstitials.size(), 1u);
    units.interstitials[0]->loaded = true;
  }
  int Shows() const { return units.interstitials[0]->shows; }
  void Seconds(float s) { Frames(static_cast<int>(s / dt + 0.5f)); }

  FakeUnitAds units;
  SimpleInterstitialAd* ad = nullptr;
  GameObject* panel = nullptr;
  InterstitialMoment* moment = nullptr;
};

TEST_P(InterstitialMomentTest, ShowsOnlyAtThePressOnRetryWhenPaced) {
  std::vector<bool> shown;
  for (size_t run = 0; run < GetParam().shownAfterRun.size(); ++run) {
    Seconds(GetParam().playSeconds);
    const int before = Shows();
    panel->SetActive(true);  // the fall: the panel opens
    Frame();
    EXPECT_EQ(Shows(), before) << "run " << run + 1 << ": at the fall";
    Seconds(GetParam().panelSeconds);
    EXPECT_EQ(Shows(), before) << "run " << run + 1 << ": while the panel is read";
    bool retried = false;
    const bool waits = moment->TakeLeave([&] { retried = true; });
    shown.push_back(Shows() > before);
    EXPECT_EQ(waits, Shows() > before) << "run " << run + 1 << ": the retry waits only for an advert";
    if (waits) {
      EXPECT_FALSE(retried) << "run " << run + 1 << ": retried under the advert";
      units.interstitials[0]->Close();
      Frame();
      EXPECT_TRUE(retried) << "run " << run + 1 << ": the retry follows the advert's close";
    }
    panel->SetActive(false);  // the retry
  }
  EXPECT_EQ(shown, GetParam().shownAfterRun);
}

TEST_P(InterstitialMomentTest, ASecondPressLeavesWhenTheAdvertNeverOpened) {
  for (int run = 0; run <= InterstitialPacing::kQuietRunsOfFirstLaunch; ++run) {
    panel->SetActive(false);
    panel->SetActive(true);
  }
  Frame();
  int retries = 0;
  ASSERT_TRUE(moment->TakeLeave([&] { ++retries; })) << "four runs have ended and no advert has come";
  EXPECT_FALSE(moment->TakeLeave([&] { ++retries; })) << "the second press is not kept waiting";
  units.interstitials[0]->Close();  // a late close retries nothing more
  Frame();
  EXPECT_EQ(retries, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Sessions, InterstitialMomentTest,
    testing::Values(
        // Each run with its panel lasts 65 s: an advert may come again every third run.
        Session{"FirstLaunchQuietForThreeRuns", true, 62, 3, {false, false, false, true, false, false, true}},
        Session{"ReturningPlayerEveryThreeMinutes", false, 62, 3, {true, false, false, true, false, false, true}},
        Session{"QuickRunsStillThreeMinutesApart", false, 10, 3, {true, false, false, false, false, false, false}},
        Session{"FirstLaunchQuickRuns", true, 3, 2, {false, false, false, true, false}},
        Session{"PanelLeftAtOnce", false, 30, 0.2f, {true, false, false}}),
    [](const auto& c) { return std::string(c.param.name); });

}  // namespace
}  // namespace sb::test
