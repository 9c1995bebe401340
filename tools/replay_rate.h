#pragma once
// Re-plays per second of one replay on one thread of this process: what one verifier could do at
// best, the yardstick the load tools hold the server's throughput against.
#include "replay/replay.h"

namespace sb::tools {

double InProcessRate(const Replay& replay);

}  // namespace sb::tools
