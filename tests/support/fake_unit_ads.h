#pragma once
// An ad-unit network a test scripts. Each advert's notifications are raised on a thread of the
// fake's own, as the phone SDK raises them, and the raising thread is joined before the call
// returns: whatever a handler does must wait for the main loop's hand-over. Installed for its
// lifetime.
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/unit_ads.h"

namespace sb::test {

class FakeRewardedAd : public RewardedAd {
 public:
  void LoadAd(const AdRequest&) override { ++loads; }
  bool IsLoaded() const override { return loaded; }
  void Show() override { ++shows; }

  // Notifications, each raised off the main thread.
  void FinishLoading();
  void FailLoading();
  void FailShowing();
  void EarnReward();
  void Close();

  std::string unitId;
  bool loaded = false;
  int loads = 0, shows = 0;
};

class FakeInterstitialAd : public InterstitialAd {
 public:
  void LoadAd(const AdRequest&) override { ++loads; }
  bool IsLoaded() const override { return loaded; }
  void Show() override { ++shows; }
  void Destroy() override { ++*destroys; }
  // The shown advert closes: raised off the main thread.
  void Close();

  std::string unitId;
  bool loaded = false;
  int loads = 0, shows = 0;
  int* destroys = nullptr;  // counted by the network: the advert goes with its owner
};

class FakeBannerView : public BannerView {
 public:
  void LoadAd(const AdRequest&) override { ++loads; }
  std::string unitId;
  int loads = 0;
};

class FakeUnitAds : public UnitAds {
 public:
  FakeUnitAds() { UnitAds::Install(this); }
  ~FakeUnitAds() override { UnitAds::Install(nullptr); }

  void SetAppPauseOnBackground(bool pause) override { pauseOnBackground = pause; }
  void Initialize(const std::string& id) override { appIds.push_back(id); }
  std::unique_ptr<RewardedAd> CreateRewardedAd(const std::string& adUnitId) override;
  std::unique_ptr<InterstitialAd> CreateInterstitialAd(const std::string& adUnitId) override;
  std::unique_ptr<BannerView> CreateBannerView(const std::string& adUnitId, AdSize size, AdPosition position) override;

  // Adverts created so far, oldest first; the callers own them (read them only while they live).
  std::vector<FakeRewardedAd*> rewarded;
  std::vector<FakeInterstitialAd*> interstitials;
  std::vector<FakeBannerView*> banners;
  std::vector<AdSize> bannerSizes;
  std::vector<AdPosition> bannerPositions;
  int interstitialDestroys = 0;
  std::vector<std::string> appIds;
  bool pauseOnBackground = false;
};

// Runs the work on a new thread and waits for it.
void OffMainThread(const std::function<void()>& work);

}  // namespace sb::test
