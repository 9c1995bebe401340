#pragma once
// A button that plays the placement network's rewarded video for 30 diamonds; it pulses whenever
// the shop refuses a purchase for lack of diamonds.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/event.h"
#include "engine/math.h"
#include "engine/ui_button.h"
#include "platform/placement_ads.h"

namespace sb {

class PlayerData;

class RewardedAdsButton : public Component, public PlacementAdsListener {
 public:
  static constexpr uint32_t kReward = 30;
  // The congratulation, exactly as the player reads it (quotes and line break included).
  static constexpr const char* kRewardedText = "\"Congratulations\"\nYou have been rewarded\" 30 Diamond";

  std::vector<Vec2> customAnimCurve;  // kept for the scene; the pulse has its own easing
  static Event<const std::string&, uint32_t>& RewardSeen();
  std::string gameID;
  bool isTesting = false;
  PlayerData* playerData = nullptr;
  Button* rewardButton = nullptr;
  std::string myPlacementId = "rewardedVideo";

  void OnPlacementReady(const std::string& placementId) override;
  void OnPlacementError(const std::string& message) override;
  void OnPlacementStart(const std::string& placementId) override;
  void OnPlacementFinish(const std::string& placementId, ShowResult result) override;

 protected:
  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void ShowRewardedVideo();
  void Ball_BallPurchaseFail();
  void ResetScale();
  void GrantReward(const std::string& placementId);
  EventToken purchaseFailToken_;
};

}  // namespace sb
