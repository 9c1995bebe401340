#pragma once
// One day cell of the daily reward window: its captions, picture and a background coloured by state.
#include <cstdint>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/ui_image.h"
#include "engine/ui_text.h"
#include "services/daily_reward_state.h"
#include "services/reward.h"

namespace sb {

class DailyRewardUI : public Component {
 public:
  bool showRewardName = false;
  Text* textDay = nullptr;
  Text* textReward = nullptr;
  Image* imageRewardBackground = nullptr;
  Image* imageReward = nullptr;
  Color colorClaim;
  Color colorUnclaimed;
  int32_t day = 0;
  sb::Reward reward;
  DailyRewardState state = DailyRewardState::UNCLAIMED_AVAILABLE;

  void Initialize();
  void Refresh();

 protected:
  void Awake() override;
};

}  // namespace sb
