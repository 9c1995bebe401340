/*
 * Gives each sound identifier its text, and "Unknown" for a value outside the enumeration, such as
 * a cast can produce.
 */
#include "audio/clip_names.h"

namespace sb {

std::string_view ClipNameOf(ClipNames name) {
  switch (name) {
    case ClipNames::Diamond: return "Diamond";
    case ClipNames::DiamondUpCOLLECT: return "DiamondUpCOLLECT";
    case ClipNames::DiamondDownCOLLECT: return "DiamondDownCOLLECT";
    case ClipNames::Background: return "Background";
    case ClipNames::Fall: return "Fall";
    case ClipNames::RewardCollected: return "RewardCollected";
  }
  return "Unknown";
}

}  // namespace sb
