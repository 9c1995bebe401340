// The simulated ad-unit network: notifications raised on its own thread, in the order a phone
// SDK keeps (reward before close), loads timed in frame time, and one banner on screen.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/time.h"
#include "scene/ads_layout.h"
#include "sdk/ads/ad_screen.h"
#include "sdk/ads/simulated_unit_ads.h"
#include "tests/sdk/ads/network_fixture.h"
#include "engine/scene.h"

namespace sb::test {
namespace {

// Runs the simulated network by stepping frames and compares the notifications an advert raised
// with the expected list. A test calls Make first, since everything else goes through ads, then
// creates and loads an advert, steps until the load ends, shows it and steps until the show ends.
// The handlers run on the network's own thread, so they write the shared lists under the mutex.
class SimulatedUnitAdsTest : public NetworkFixture {
 protected:
  void Make(const char* mode = "ready") {
    AdInventory inventory;
    inventory.ApplyMode(mode);
    ads = std::make_unique<SimulatedUnitAds>(inventory, AdScreenTemplate(), BannerTemplate());
    ads->Initialize("app");
    // Reads ads at each call, so a second Make would have its new network ticked.
    tick = [this](float seconds) { ads->Tick(seconds); };
  }
  // Records each notification and the thread it was raised on.
  std::unique_ptr<RewardedAd> Rewarded() {
    auto ad = ads->CreateRewardedAd("unit");
    // Each subscription holds a copy of this lambda, but all copies write to the one fixture. Both
    // lists grow under one lock, so threads[i] belongs to heard[i].
    auto note = [this](std::string what) {
      std::lock_guard lock(mutex);
      heard.push_back(what);
      threads.push_back(std::this_thread::get_id());
    };
    ad->OnAdLoaded.Subscribe([note] { note("loaded"); });
    ad->OnAdFailedToLoad.Subscribe([note](const std::string&) { note("failed to load"); });
    ad->OnAdFailedToShow.Subscribe([note](const std::string&) { note("failed to show"); });
    ad->OnUserEarnedReward.Subscribe([note](const AdReward&) { note("reward"); });
    ad->OnAdClosed.Subscribe([note] { note("closed"); });
    return ad;
  }

  std::unique_ptr<SimulatedUnitAds> ads;
  std::mutex mutex;
  std::vector<std::string> heard;
  std::vector<std::thread::id> threads;
};

TEST_F(SimulatedUnitAdsTest, RaisesOnItsOwnThreadInTheOrderOfAShow) {
  Make();
  auto ad = Rewarded();
  ad->LoadAd(AdRequest::Builder().Build());
  // Nine steps are one short of the load time; the tenth completes it.
  Steps(9);
  EXPECT_FALSE(ad->IsLoaded());
  Step();
  EXPECT_TRUE(ad->IsLoaded());
  ad->Show();
  // The hold is in place as soon as Show returns, before another step.
  EXPECT_TRUE(Time::GameHeld());
  EXPECT_FALSE(ad->IsLoaded()) << "an advert shows once";
  Steps(52);
  EXPECT_EQ(heard, (std::vector<std::string>{"loaded", "reward", "closed"}));
  // The loop would pass on an empty list; the three entries checked above rule that out.
  for (std::thread::id id : threads) EXPECT_EQ(id, ads->callbackThread());
  EXPECT_NE(ads->callbackThread(), std::this_thread::get_id());
  EXPECT_FALSE(Time::GameHeld());
}

struct UnitCase {
  const char* mode;
  std::vector<std::string> heard;
};

class SimulatedUnitShow : public SimulatedUnitAdsTest, public testing::WithParamInterface<UnitCase> {};

TEST_P(SimulatedUnitShow, EachModeEndsAsItSays) {
  Make(GetParam().mode);
  auto ad = Rewarded();
  ad->LoadAd(AdRequest::Builder().Build());
  Steps(12);
  // Show is called even where the load failed or never ended, and those modes expect no further
  // notification from it.
  ad->Show();
  Steps(60);
  EXPECT_EQ(heard, GetParam().heard);
}

INSTANTIATE_TEST_SUITE_P(Modes, SimulatedUnitShow,
                         testing::Values(UnitCase{"skip", {"loaded", "closed"}},
                                         UnitCase{"fail-show", {"loaded", "failed to show"}},
                                         UnitCase{"fail-load", {"failed to load"}}, UnitCase{"never", {}}),
                         [](const auto& c) {
                           std::string name = c.param.mode;
                           // Test names may not contain a dash, so "fail-show" becomes "failshow".
                           std::erase(name, '-');
                           return name;
                         });

TEST_F(SimulatedUnitAdsTest, ADroppedAdvertHearsNothingMoreOfItsShow) {
  Make();
  auto ad = Rewarded();
  ad->LoadAd(AdRequest::Builder().Build());
  Steps(12);
  ad->Show();
  // Dropped in mid-show: reward and close go unheard, yet the game must still be released.
  ad.reset();
  Steps(60);
  EXPECT_EQ(heard, std::vector<std::string>{"loaded"});
  EXPECT_FALSE(Time::GameHeld());
}

TEST_F(SimulatedUnitAdsTest, OneBannerOnScreenWhateverIsRequested) {
  Make();
  std::vector<std::unique_ptr<BannerView>> banners;
  for (int i = 0; i < 4; ++i) {
    banners.push_back(ads->CreateBannerView("banner", AdSize::Banner(), AdPosition::Bottom));
    banners.back()->LoadAd(AdRequest::Builder().Build());
    Steps(12);
  }
  size_t strips = 0;
  // An object waiting to be destroyed can still be listed, so it is not counted.
  for (const auto& o : scene.objects()) strips += o->name == "SimulatedBanner" && !o->destroyRequested();
  EXPECT_EQ(strips, 1u);
  // The three earlier views are still alive, and none of them may take the empty place.
  banners.back().reset();
  Step();
  EXPECT_EQ(ads->shownBanner(), nullptr);
}

}  // namespace
}  // namespace sb::test
