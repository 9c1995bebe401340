#pragma once
// Names of the game's sounds.
#include <cstdint>
#include <string_view>

namespace sb {

enum class ClipNames : int32_t {
  Diamond = 0,
  DiamondUpCOLLECT = 1,
  DiamondDownCOLLECT = 2,
  Background = 3,
  Fall = 4,
  RewardCollected = 5,
};

// The enumerator's own name, as "Fall".
std::string_view ClipNameOf(ClipNames name);

}  // namespace sb
