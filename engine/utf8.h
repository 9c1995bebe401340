#pragma once
// Text from files and the command line goes into JSON, which holds only UTF-8: a stray Latin-1
// byte must be caught before it gets there, or the JSON writer stops the program.
#include <string>
#include <string_view>

namespace sb::utf8 {

// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or code points past U+10FFFF).
bool IsValid(std::string_view text);

// The text with each byte that is not part of a well-formed sequence replaced by U+FFFD.
std::string Repaired(std::string_view text);

}  // namespace sb::utf8
