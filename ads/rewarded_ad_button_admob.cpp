#include "ads/rewarded_ad_button_admob.h"

namespace sb {

Event<const std::string&, uint32_t>& RewardedAdButtonAdmob::RewardSeenAdMob() {
  static Event<const std::string&, uint32_t> event;
  return event;
}

}  // namespace sb
