#pragma once
// The daily reward list shipped as an asset: {"days": [{"unit", "reward", "sprite"}, ...]}, day 1 first.
#include <filesystem>
#include <vector>

#include "services/reward.h"

namespace sb {

class RewardList {
 public:
  // The list in the file; a missing or unusable file (not an array, a wrong type, an amount below
  // 0, no days) is logged and the built-in week is used instead.
  static std::vector<Reward> Load(const std::filesystem::path& file);
  static std::vector<Reward> BuiltIn();
};

}  // namespace sb
