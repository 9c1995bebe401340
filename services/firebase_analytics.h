#pragma once
// Reports purchases, chosen rewarded videos, shares and tutorial openings to the analytics
// service, once the service has said it is usable. Until then all but the tutorial event are lost.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/analytics.h"
#include "engine/component.h"
#include "engine/event.h"

namespace sb {

class FirebaseAnalytics : public Component {
 public:
  // Written by the readiness check, possibly on a worker thread: the app name, then the flag.
  struct Readiness {
    std::string app;
    std::atomic<bool> isAppReady{false};
  };

  bool isAppReady() const { return readiness_->isAppReady.load(std::memory_order_acquire); }
  const std::string& app() const { return readiness_->app; }

  void FBChekc();
  void Ball_BallPurchased(const std::string& id, uint32_t cost);
  void DoubleDiamonButton_DoubleDiamondEarned(const std::string& adUnitId);
  void RewardedAdsButton_RewardSeen(const std::string& adUnitId, uint32_t amount);
  void Shared();
  void SettingsUi_TutorialOpened();

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  // Shared with the check's continuation, which may outlive this component.
  std::shared_ptr<Readiness> readiness_ = std::make_shared<Readiness>();
  EventToken purchased_, doubleDiamond_, rewardSeen_, shared_, tutorial_;
};

}  // namespace sb
