/*
 * Lets a test fire ad events by hand, with handlers running on another thread while the test waits
 * for them. The factory methods hand each fake to the caller and keep a raw pointer, valid only
 * while that owner keeps the ad.
 */
#include "tests/support/fake_unit_ads.h"
#include "engine/world.h"

namespace sb::test {

// InThisWorld wraps the work on the calling thread, before the new one starts. The join means a
// handler that waits for the caller would deadlock.
void OffMainThread(const std::function<void()>& work) { std::thread(InThisWorld(work)).join(); }

void FakeRewardedAd::FinishLoading() {
  // Set before the event, so handlers already see the ad as loaded.
  loaded = true;
  OffMainThread([this] { OnAdLoaded.Raise(); });
}

void FakeRewardedAd::FailLoading() {
  OffMainThread([this] { OnAdFailedToLoad.Raise("no fill"); });
}

void FakeRewardedAd::FailShowing() {
  OffMainThread([this] { OnAdFailedToShow.Raise("could not show"); });
}

void FakeRewardedAd::EarnReward() {
  OffMainThread([this] { OnUserEarnedReward.Raise(AdReward{"coins", 1}); });
}

void FakeRewardedAd::Close() {
  loaded = false;
  OffMainThread([this] { OnAdClosed.Raise(); });
}

void FakeInterstitialAd::Close() {
  OffMainThread([this] { OnAdClosed.Raise(); });
}

std::unique_ptr<RewardedAd> FakeUnitAds::CreateRewardedAd(const std::string& adUnitId) {
  auto ad = std::make_unique<FakeRewardedAd>();
  ad->unitId = adUnitId;
  rewarded.push_back(ad.get());
  return ad;
}

std::unique_ptr<InterstitialAd> FakeUnitAds::CreateInterstitialAd(const std::string& adUnitId) {
  auto ad = std::make_unique<FakeInterstitialAd>();
  ad->unitId = adUnitId;
  ad->destroys = &interstitialDestroys;
  interstitials.push_back(ad.get());
  return ad;
}

std::unique_ptr<BannerView> FakeUnitAds::CreateBannerView(const std::string& adUnitId, AdSize size,
                                                          AdPosition position) {
  auto banner = std::make_unique<FakeBannerView>();
  banner->unitId = adUnitId;
  banners.push_back(banner.get());
  // Pushed in step with banners: one index describes one banner in all three lists.
  bannerSizes.push_back(size);
  bannerPositions.push_back(position);
  return banner;
}

}  // namespace sb::test
