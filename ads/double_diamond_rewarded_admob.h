#pragma once
// The game-over offer of the ad-unit network: watch a video to double the run's diamonds.
#include <memory>
#include <string>

#include "ads/main_loop_handler.h"
#include "engine/component.h"
#include "engine/event.h"
#include "engine/routine.h"
#include "engine/ui_button.h"
#include "engine/ui_text.h"
#include "platform/unit_ads.h"

namespace sb {

class PlayerData;

class DoubleDiamondRewardedAdmob : public Component {
 public:
  std::unique_ptr<RewardedAd> rewardedAd;
  std::string adUnitId;
  Button* button = nullptr;
  Text* countdownText = nullptr;
  Text* messageText = nullptr;
  PlayerData* playerData = nullptr;
  // Raised when the player chooses to watch, just before the video shows: ad unit id.
  static Event<const std::string&>& DoubleDiamondEarnedAdMob();
  bool isRewarded = false;

  void UserChoseToWatchAd();

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override;

 private:
  void StartOffer();
  Routine Countdown();
  void RewardedAd_OnAdLoaded();
  void RewardedAd_OnAdFailedToLoad(const std::string& message);
  void RewardedAd_OnAdFailedToShow(const std::string& message);
  void RewardedAd_OnAdClosed();
  void RewardedAd_OnUserEarnedReward(const AdReward& reward);
  void Hide();

  MainLoopHandler<> loaded_;
  MainLoopHandler<const std::string&> failedToLoad_;
  MainLoopHandler<const std::string&> failedToShow_;
  MainLoopHandler<> closed_;
  MainLoopHandler<const AdReward&> earned_;
};

}  // namespace sb
