#pragma once
// The daily reward list shipped as an asset: {"days": [{"unit", "reward", "sprite"}, ...]}, day 1 first.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/reward.h"

namespace sb {

class RewardList {
 public:
  // The list in the file; a missing or unusable file (not an array, a wrong type, an amount below
  // 0, no days) is logged and the built-in week is used instead.
  static std::vector<Reward> Load(const std::filesystem::path& file);
  // The list in a file's text, or nothing with the problem said in `problem`.
  static std::optional<std::vector<Reward>> Parse(std::string_view text, std::string& problem);
  static std::vector<Reward> BuiltIn();
};

}  // namespace sb
