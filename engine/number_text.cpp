/*
 * Both parsers leave out untouched on failure; ParseFloat narrows what ParseDouble accepts.
 */
#include "engine/number_text.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>

namespace sb::text {

bool ParseDouble(std::string_view text, double& out) {
  // strtod would skip leading whitespace, so it is refused here.
  if (text.empty() || std::isspace(static_cast<unsigned char>(text.front()))) return false;
  const std::string copy(text);  // strtod wants the end marked
  char* stop = nullptr;
  errno = 0;
  double value = std::strtod(copy.c_str(), &stop);
  // Trailing text stops strtod early; "inf" and "nan" parse but are not finite.
  if (stop != copy.c_str() + copy.size() || errno == ERANGE || !std::isfinite(value)) return false;
  out = value;
  return true;
}

bool ParseFloat(std::string_view text, float& out) {
  double value = 0;
  if (!ParseDouble(text, value) || std::abs(value) > 3.4e38) return false;
  out = static_cast<float>(value);
  return true;
}

}  // namespace sb::text
