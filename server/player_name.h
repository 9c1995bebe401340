#pragma once
// What a player's name may be: printable text a board can show as it is. Control, format and
// direction-override characters are refused (they can make one name look like another, or turn
// the rest of a line around). A name is kept in Unicode NFC, so the same name typed with a
// composed "ë" or with "e" and a combining diaeresis is one name, bound to one key; its length is
// counted in characters (code points of that form), not bytes.
#include <cstddef>
#include <string>
#include <string_view>

namespace sb::server {

struct PlayerName {
  std::string text;     // in NFC, when the name may be used
  std::string refusal;  // why it may not (one line); empty when it may
};

PlayerName CheckPlayerName(std::string_view name, size_t maxChars);

}  // namespace sb::server
