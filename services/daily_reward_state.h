#pragma once
#include <cstdint>

namespace sb {

// How a day cell of the daily reward window is shown.
enum class DailyRewardState : int32_t { UNCLAIMED_AVAILABLE = 0, UNCLAIMED_UNAVAILABLE = 1, CLAIMED = 2 };

}  // namespace sb
