#pragma once
// A benchmark program is one game: its World is current on the main thread from start-up to exit.
#include "engine/world.h"

namespace sb::bench {
inline World processWorld;
inline WorldScope processWorldScope(processWorld);
}  // namespace sb::bench
