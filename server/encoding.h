#pragma once
// The two encodings the API needs: base64 for replays inside JSON (the game's own), SHA-256 to know
// a replay again.
#include <cstddef>
#include <string>
#include <string_view>

#include "engine/base64.h"

namespace sb::server {

std::string Sha256Hex(std::string_view bytes);
// Two lowercase hex digits a byte, as digests are written.
std::string LowerHex(const unsigned char* bytes, size_t length);

}  // namespace sb::server
