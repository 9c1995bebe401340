#pragma once
// A button that plays a rewarded video of the ad-unit network for 30 diamonds, loading a fresh
// advert after every showing.
#include <cstdint>
#include <memory>
#include <string>

#include "ads/main_loop_handler.h"
#include "engine/component.h"
#include "engine/event.h"
#include "engine/ui_button.h"
#include "platform/unit_ads.h"

namespace sb {

class PlayerData;

class RewardedAdButtonAdmob : public Component {
 public:
  static constexpr uint32_t kReward = 30;

  std::unique_ptr<RewardedAd> rewardedAd;
  // Raised when the player chooses to watch, just before the video shows: ad unit id, amount.
  static Event<const std::string&, uint32_t>& RewardSeenAdMob();
  PlayerData* playerData = nullptr;
  Button* button = nullptr;
  std::string adUnitId;
  bool isRewarded = false;

  void UserChoseToWatchAd();

 protected:
  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void CreateAndLoadRewardedAd();
  void RewardedAd_OnAdLoaded();
  void RewardedAd_OnAdClosed();
  void RewardedAd_OnUserEarnedReward(const AdReward& reward);
  void SubscribeAll();
  void UnsubscribeAll();

  MainLoopHandler<> loaded_;
  MainLoopHandler<const AdReward&> earned_;
  MainLoopHandler<> closed_;
};

}  // namespace sb
