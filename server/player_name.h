#pragma once
// What a player's name may be: printable text a board can show as it is. Control, format and
// direction-override characters are refused (they can make one name look like another, or turn
// the rest of a line around); the length is counted in characters, not bytes.
#include <optional>
#include <string>
#include <string_view>

namespace sb::server {

// Why the name is refused (one line), or nothing when it may be used. The text must be UTF-8.
std::optional<std::string> PlayerNameRefusal(std::string_view name, size_t maxChars);

}  // namespace sb::server
