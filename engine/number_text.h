#pragma once
// Decimal numbers read from text (settings, scripts, flags) as values, never exceptions. Floating
// point goes through strtod, since the web build's libc++ has no floating-point from_chars.
#include <string_view>

namespace sb::text {

// True, with out set, when the whole text is one finite decimal number (no spaces around it).
bool ParseDouble(std::string_view text, double& out);
bool ParseFloat(std::string_view text, float& out);

}  // namespace sb::text
