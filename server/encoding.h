#pragma once
// The two encodings the API needs: base64 for replays inside JSON, SHA-256 to know a replay again.
#include <optional>
#include <string>
#include <string_view>

namespace sb::server {

// Standard alphabet with padding; nothing for any other character or a bad length.
std::optional<std::string> DecodeBase64(std::string_view text);
std::string EncodeBase64(std::string_view bytes);
std::string Sha256Hex(std::string_view bytes);

}  // namespace sb::server
