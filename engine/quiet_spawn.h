#pragma once
// Starts a helper program (xdg-open) without waiting for it and without letting it talk: its
// standard input, output and error are /dev/null, so what it prints never lands over the
// terminal the game was started from.
#include <string>
#include <sys/types.h>

namespace sb {

// The child's pid, or 0 when it could not be started (errorNumber, when given, says why).
pid_t SpawnQuietly(const char* program, const std::string& argument, int* errorNumber = nullptr);

}  // namespace sb
