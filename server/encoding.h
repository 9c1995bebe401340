#pragma once
// The two encodings the API needs: base64 for replays inside JSON (the game's own), SHA-256 to know
// a replay again.
#include <string>
#include <string_view>

#include "engine/base64.h"

namespace sb::server {

std::string Sha256Hex(std::string_view bytes);

}  // namespace sb::server
