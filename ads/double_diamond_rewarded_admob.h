#pragma once
// The game-over offer of the ad-unit network: watch a video to double the run's diamonds.
#include <string>

#include "platform/engine.h"

namespace sb {

class DoubleDiamondRewardedAdmob : public Component {
 public:
  // Raised when the player chooses to watch, just before the video shows: ad unit id.
  static Event<const std::string&>& DoubleDiamondEarnedAdMob();
};

}  // namespace sb
