// Both interstitials: the placement network's at scene start (31 in 101) and the ad-unit
// network's (adShowProbability percent), each a fixed function of the clock at wake.
#include <gtest/gtest.h>

#include <optional>

#include "ads/interstitial_ads_script.h"
#include "ads/simple_interstitial_ad.h"
#include "engine/game_object.h"
#include "engine/random.h"
#include "engine/scene.h"
#include "engine/settings.h"
#include "engine/time.h"
#include "tests/engine/log_capture.h"
#include "tests/engine/scene_fixture.h"
#include "tests/support/fake_placement_ads.h"
#include "tests/support/fake_unit_ads.h"

namespace sb::test {
namespace {

// Adding 0 to 59 gives a time with exactly that clock second; kMinute + 7 reads second 7.
constexpr std::time_t kMinute = 1700000040;  // a whole minute: the wall clock's second is 0

// The first clock reading (of `count` values) whose reseeding gives this draw, if any.
std::optional<int> ReadingThatDraws(int draw, int count, int low, int high) {
  // Reseeds before each draw, as the component does on waking, so the reading found makes the
  // component draw the same value. The shared generator is left reseeded.
  for (int reading = 0; reading < count; ++reading) {
    Random::InitState(reading);
    if (Random::Range(low, high) == draw) return reading;
  }
  // A value may have no reading that draws it, so the caller has to check before using the result.
  return std::nullopt;
}

class InterstitialTest : public SceneFixture {
 protected:
  // Builds an object with the component and lets it wake. setUp runs before EndBuild, so the
  // fields it sets are in place when the component makes its draw. The wall clock has to be set
  // before this call, because the draw is seeded from it.
  template <class T>
  T* Wake(const std::function<void(T&)>& setUp = {}) {
    scene.BeginBuild();
    T* c = scene.CreateObject("Ads")->AddComponent<T>();
    if (setUp) setUp(*c);
    scene.EndBuild();
    return c;
  }

  LogCapture log;
  FakePlacementAds placement;
  FakeUnitAds units;
};

struct PlacementDraw {
  const char* name;
  int draw;
  bool ready;
  bool shown;
};

class InterstitialAdsScriptDraw : public InterstitialTest, public testing::WithParamInterface<PlacementDraw> {};

// Searches the thousand milliseconds for one that gives the wanted draw, then sets the clock to
// it. The draw of 30 is shown and 31 is not, so the limit is inclusive. Initialization happens
// whatever the draw.
TEST_P(InterstitialAdsScriptDraw, ShowsOnlyForDrawsUpToThirtyWhenReady) {
  std::optional<int> ms = ReadingThatDraws(GetParam().draw, 1000, 0, 101);
  ASSERT_TRUE(ms) << "no millisecond draws " << GetParam().draw;
  Time::SetWallClockStart(kMinute, *ms);
  if (GetParam().ready) placement.ready = {"video"};
  Wake<InterstitialAdsScript>();
  Frame();
  EXPECT_EQ(placement.shows, GetParam().shown ? std::vector<std::string>{"video"} : std::vector<std::string>{});
  EXPECT_EQ(placement.initializeCalls, 1);
  EXPECT_TRUE(placement.listeners.empty()) << "it does not watch the outcome";
}

// Both sides of the limit, both ends of the range, and a winning draw with no video ready, which
// must show nothing.
INSTANTIATE_TEST_SUITE_P(Draws, InterstitialAdsScriptDraw,
                         testing::Values(PlacementDraw{"Thirty", 30, true, true}, PlacementDraw{"ThirtyOne", 31, true, false},
                                         PlacementDraw{"Zero", 0, true, true}, PlacementDraw{"Hundred", 100, true, false},
                                         PlacementDraw{"ThirtyNotReady", 30, false, false}),
                         [](const auto& c) { return std::string(c.param.name); });

struct UnitDraw {
  const char* name;
  // An offset, not a chance: 0 sets the chance equal to the draw and -1 sets it one below.
  int probabilityAboveDraw;  // the chance, set against the draw of a clock second
  bool offered;
};

class SimpleInterstitialAdDraw : public InterstitialTest, public testing::WithParamInterface<UnitDraw> {};

// No second of the minute draws 60 or 61, so the edge is taken at a draw that does occur.
TEST_P(SimpleInterstitialAdDraw, OffersWhenTheChanceReachesTheDraw) {
  // Any second would do, since the chance is set relative to whatever it draws. The same seed and
  // range are used here as in the component, which the probabilityCame check confirms.
  const int second = 7;
  Random::InitState(second);
  const int draw = Random::Range(1, 101);
  Time::SetWallClockStart(kMinute + second);
  auto* ad = Wake<SimpleInterstitialAd>([&](SimpleInterstitialAd& c) { c.adShowProbability = draw + GetParam().probabilityAboveDraw; });
  EXPECT_EQ(ad->probabilityCame, draw);
  EXPECT_EQ(ad->isProbabilityFeasible, GetParam().offered);
  ASSERT_EQ(units.interstitials.size(), GetParam().offered ? 1u : 0u);
  // Called in both cases: without an offer there is no advert object, and the call must simply do
  // nothing.
  ad->ShowAd();
  if (!GetParam().offered) {
    // With no advert made, destroying the component must not ask the network to destroy one.
    scene.Destroy(&ad->gameObject());
    Frame();
    EXPECT_EQ(units.interstitialDestroys, 0);
    return;
  }
  FakeInterstitialAd* fake = units.interstitials[0];
  EXPECT_EQ(fake->unitId, Settings::Get("interstitialAdUnitId"));
  EXPECT_EQ(fake->loads, 1);
  EXPECT_EQ(fake->shows, 0) << "still loading: nothing, and not remembered";
  // The earlier call was dropped and not queued, so becoming loaded shows nothing until ShowAd is
  // called again.
  fake->loaded = true;
  ad->ShowAd();
  EXPECT_EQ(fake->shows, 1);
  // The component gives its advert back to the network when it goes, exactly once.
  scene.Destroy(&ad->gameObject());
  Frame();
  EXPECT_EQ(units.interstitialDestroys, 1);
}

INSTANTIATE_TEST_SUITE_P(Edge, SimpleInterstitialAdDraw,
                         testing::Values(UnitDraw{"ChanceEqualsDraw", 0, true}, UnitDraw{"ChanceOneBelow", -1, false}),
                         [](const auto& c) { return std::string(c.param.name); });

// Draws run from 1 to 100, so a chance of 0 is below the smallest and 100 reaches the largest.
// Both kinds wake in each of the sixty seconds, and the sixty adverts come from the full-chance
// ones.
TEST_F(InterstitialTest, NoChanceNeverOffersAndFullChanceAlways) {
  for (int second = 0; second < 60; ++second) {
    Time::SetWallClockStart(kMinute + second);
    auto* never = Wake<SimpleInterstitialAd>([](SimpleInterstitialAd& c) { c.adShowProbability = 0; });
    auto* always = Wake<SimpleInterstitialAd>([](SimpleInterstitialAd& c) { c.adShowProbability = 100; });
    EXPECT_FALSE(never->isProbabilityFeasible) << second;
    EXPECT_TRUE(always->isProbabilityFeasible) << second;
  }
  EXPECT_EQ(units.interstitials.size(), 60u);
}

TEST_F(InterstitialTest, TwoLoadsInTheSameSecondDecideAlike) {
  std::vector<int> draws;
  // Both readings fall in second 33, 980 ms apart; a seed that took in the milliseconds would
  // differ between them.
  for (int ms : {10, 990}) {
    Time::SetWallClockStart(kMinute + 33, ms);
    Random::InitState(12345);  // whatever the tiles left behind
    draws.push_back(Wake<SimpleInterstitialAd>()->probabilityCame);
  }
  EXPECT_EQ(draws[0], draws[1]);
}

}  // namespace
}  // namespace sb::test
