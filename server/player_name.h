#pragma once
// What a player's name may be: text every board draws as it was written, that cannot pass for
// another player's. Refused: control, format and direction characters (they hide text or turn the
// rest of a line around), any space but the plain one, a space at either end, invisible and filler
// characters, more than two marks on one letter, and anything the game's font cannot draw. A name
// is kept in Unicode NFC, so "ë" typed composed or as "e" and a combining diaeresis is one
// spelling; its length is counted in characters (code points of that form), not bytes.
//
// Two names are one when they look alike: their skeletons (Unicode's confusable mapping, of the
// name in NFKC with case folded) agree. "Ann", "ann" and "\u0410nn" (a Cyrillic A) are one name.
#include <cstddef>
#include <string>
#include <string_view>

namespace sb::server {

struct PlayerName {
  std::string text;     // in NFC, when the name may be used
  std::string refusal;  // why it may not (one line); empty when it may
};

PlayerName CheckPlayerName(std::string_view name, size_t maxChars);

// The name as it looks, to compare with others (UTF-8); empty for text that is not UTF-8.
std::string NameSkeleton(std::string_view name);

}  // namespace sb::server
