#pragma once
// Base64 (standard alphabet, padded), the one encoding of replays inside JSON: the game's queue of
// runs waiting for the server, what it sends, and what the server stores.
#include <optional>
#include <string>
#include <string_view>

namespace sb {

std::string EncodeBase64(std::string_view bytes);
// Nothing for a character outside the alphabet, a bad length or padding anywhere but the end.
std::optional<std::string> DecodeBase64(std::string_view text);

}  // namespace sb
