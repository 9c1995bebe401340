/*
 * Fills one reward cell from fields its owner sets beforehand: Initialize writes captions and
 * picture, Refresh recolours the background after state changes.
 */
#include "services/daily_reward_ui.h"

namespace sb {

void DailyRewardUI::Awake() { colorUnclaimed = imageReward->color; }

void DailyRewardUI::Initialize() {
  textDay->text = "Day " + std::to_string(day);
  // An amount below 1 shows the unit alone.
  if (reward.reward >= 1)
    textReward->text = showRewardName ? std::to_string(reward.reward) + " " + reward.unit : std::to_string(reward.reward);
  else
    textReward->text = reward.unit;
  imageReward->sprite = reward.sprite;
}

void DailyRewardUI::Refresh() {
  imageRewardBackground->color = state == DailyRewardState::UNCLAIMED_UNAVAILABLE ? colorUnclaimed : colorClaim;
}

}  // namespace sb
