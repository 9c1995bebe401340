#pragma once
// When a run may have been played: it cannot have begun later than its arrival less its own
// length. A device's clock may be a little ahead of the server's, so that much is allowed.
#include <cstdint>
#include <optional>
#include <string>

#include "replay/replay.h"

namespace sb::server {

constexpr int64_t kClockSkewMillis = 5 * 60 * 1000;

// Why a run that arrived at arrivalMillis (since the epoch, the server's clock) cannot have been
// played by then; nothing when it can.
std::optional<std::string> ArrivalRefusal(const Replay& replay, int64_t arrivalMillis);

}  // namespace sb::server
