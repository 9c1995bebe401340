#pragma once
// Keeps a running total of every claimed daily reward amount in the preference store.
#include "engine/component.h"
#include "engine/event.h"

namespace sb {

class IntegrationDailyRewards : public Component {
 public:
  static constexpr const char* kTotalKey = "MY_REWARD_KEY";
  void OnClaimPrizeDailyRewards(int day);

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  EventToken claimToken_;
};

}  // namespace sb
