#include "ads/double_diamond_rewarded_admob.h"

namespace sb {

Event<const std::string&>& DoubleDiamondRewardedAdmob::DoubleDiamondEarnedAdMob() {
  static Event<const std::string&> event;
  return event;
}

}  // namespace sb
