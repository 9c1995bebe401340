#pragma once
// The ad-unit advert network: one app id, one id per advert unit; rewarded adverts, interstitials
// and banners are objects the caller owns. Their notifications are raised on the network's own
// thread, as a phone SDK's are: a handler must be handed over to the main loop before it runs.
#include <memory>
#include <string>

#include "engine/event.h"
#include "engine/world.h"

namespace sb {

// A request with no keywords, test devices, targeting or extras.
struct AdRequest {
  class Builder {
   public:
    AdRequest Build() const { return {}; }
  };
};

struct AdReward {
  std::string type;
  double amount = 0;
};

// The network's standard banner is 320 by 50 density-independent pixels.
struct AdSize {
  int width = 320;
  int height = 50;
  static constexpr AdSize Banner() { return {320, 50}; }
};

enum class AdPosition { Top, Bottom };

class RewardedAd {
 public:
  virtual ~RewardedAd() = default;
  Event<> OnAdLoaded;
  Event<const std::string&> OnAdFailedToLoad;  // error message
  Event<const std::string&> OnAdFailedToShow;  // error message
  Event<> OnAdClosed;
  Event<const AdReward&> OnUserEarnedReward;

  virtual void LoadAd(const AdRequest& request) = 0;
  virtual bool IsLoaded() const = 0;
  virtual void Show() = 0;
};

class InterstitialAd {
 public:
  virtual ~InterstitialAd() = default;
  Event<> OnAdOpening;
  Event<> OnAdClosed;

  virtual void LoadAd(const AdRequest& request) = 0;
  virtual bool IsLoaded() const = 0;
  virtual void Show() = 0;
  // Releases the advert; it no longer loads or shows.
  virtual void Destroy() = 0;
};

// Shown by the network once it has loaded; the caller never shows or hides it.
class BannerView {
 public:
  virtual ~BannerView() = default;
  virtual void LoadAd(const AdRequest& request) = 0;
};

class UnitAds {
 public:
  virtual ~UnitAds() = default;
  // An option of the phone SDK's other platform: pause the app while it is in the background.
  virtual void SetAppPauseOnBackground(bool pause) = 0;
  virtual void Initialize(const std::string& appId) = 0;
  virtual std::unique_ptr<RewardedAd> CreateRewardedAd(const std::string& adUnitId) = 0;
  virtual std::unique_ptr<InterstitialAd> CreateInterstitialAd(const std::string& adUnitId) = 0;
  virtual std::unique_ptr<BannerView> CreateBannerView(const std::string& adUnitId, AdSize size,
                                                       AdPosition position) = 0;

  // The backend the front end installed, or one that never has an advert.
  static UnitAds& Sdk() { return *Slot(); }
  // The caller keeps ownership; null restores the empty backend.
  static void Install(UnitAds* sdk) { Slot() = sdk ? sdk : &Empty(); }

 private:
  class NoAds;
  static UnitAds& Empty();
  static UnitAds*& Slot() {
    static WorldLocal<UnitAds*> installed([]() -> UnitAds* { return &Empty(); });
    return *installed;
  }
};

class UnitAds::NoAds final : public UnitAds {
  struct Rewarded final : RewardedAd {
    void LoadAd(const AdRequest&) override {}
    bool IsLoaded() const override { return false; }
    void Show() override {}
  };
  struct Interstitial final : InterstitialAd {
    void LoadAd(const AdRequest&) override {}
    bool IsLoaded() const override { return false; }
    void Show() override {}
    void Destroy() override {}
  };
  struct Banner final : BannerView {
    void LoadAd(const AdRequest&) override {}
  };

 public:
  void SetAppPauseOnBackground(bool) override {}
  void Initialize(const std::string&) override {}
  std::unique_ptr<RewardedAd> CreateRewardedAd(const std::string&) override { return std::make_unique<Rewarded>(); }
  std::unique_ptr<InterstitialAd> CreateInterstitialAd(const std::string&) override {
    return std::make_unique<Interstitial>();
  }
  std::unique_ptr<BannerView> CreateBannerView(const std::string&, AdSize, AdPosition) override {
    return std::make_unique<Banner>();
  }
};

// Holds nothing, so one serves every game.
inline UnitAds& UnitAds::Empty() {
  static NoAds none;
  return none;
}

}  // namespace sb
