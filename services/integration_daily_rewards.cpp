/*
 * Adds each claimed amount to a stored total, driven by the calendar's claim event.
 */
#include "services/integration_daily_rewards.h"

#include "services/daily_rewards.h"
#include "services/stored_keys.h"

namespace sb {

void IntegrationDailyRewards::OnEnable() {
  if (DailyRewards* calendar = DailyRewards::instance())
    claimToken_ = calendar->onClaimPrize.Subscribe([this](int day) { OnClaimPrizeDailyRewards(day); });
}

void IntegrationDailyRewards::OnDisable() {
  // Reads the recorded instance directly, because instance() could create a new calendar just to
  // unsubscribe from it.
  if (DailyRewards* calendar = DailyRewards::_instance->get()) calendar->onClaimPrize.Unsubscribe(claimToken_);
}

void IntegrationDailyRewards::OnClaimPrizeDailyRewards(int day) {
  DailyRewards* calendar = DailyRewards::instance();
  if (!calendar) return;
  Reward reward = calendar->GetReward(day);
  Log::Info(reward.unit);
  Log::Info(std::to_string(reward.reward));
  // Reads, adds and writes back: a stored 120 and a reward of 30 give 150.
  PlayerPrefs::SetInt(kTotalKey, StoredKeys::ReadInt(kTotalKey) + reward.reward);
  PlayerPrefs::Save();
}

}  // namespace sb
