#pragma once
// A button that plays a rewarded video of the ad-unit network for 30 diamonds.
#include <cstdint>
#include <string>

#include "platform/engine.h"

namespace sb {

class RewardedAdButtonAdmob : public Component {
 public:
  // Raised when the player chooses to watch, just before the video shows: ad unit id, amount.
  static Event<const std::string&, uint32_t>& RewardSeenAdMob();
};

}  // namespace sb
