#include "server/player_name.h"

#include <cstdint>

namespace sb::server {

namespace {

// One code point from UTF-8 at i (advanced past it); -1 for a malformed sequence.
int32_t NextCodePoint(std::string_view s, size_t& i) {
  auto byte = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
  uint8_t b = byte(i);
  int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
  if (extra < 0 || i + static_cast<size_t>(extra) >= s.size() + (extra == 0 ? 1 : 0)) return -1;
  int32_t cp = extra == 0 ? b : b & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return -1;
    cp = cp << 6 | (byte(i + k) & 0x3F);
  }
  i += static_cast<size_t>(extra) + 1;
  return cp;
}

// Controls (Cc) and the format characters (Cf) that change how text around them reads.
bool IsControlOrFormat(int32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0xAD || (c >= 0x600 && c <= 0x605) || c == 0x61C ||
         c == 0x6DD || c == 0x70F || c == 0x180E || (c >= 0x200B && c <= 0x200F) || (c >= 0x2028 && c <= 0x202E) ||
         (c >= 0x2060 && c <= 0x206F) || c == 0xFEFF || (c >= 0xFFF9 && c <= 0xFFFB) || c == 0xE0001 ||
         (c >= 0xE0020 && c <= 0xE007F) || (c >= 0xD800 && c <= 0xDFFF);
}

}  // namespace

std::optional<std::string> PlayerNameRefusal(std::string_view name, size_t maxChars) {
  size_t count = 0;
  for (size_t i = 0; i < name.size();) {
    int32_t c = NextCodePoint(name, i);
    if (c < 0) return "the name is not UTF-8";
    if (IsControlOrFormat(c)) return "the name holds a control, format or direction character";
    ++count;
  }
  if (count == 0 || count > maxChars) return "the name must be 1 to " + std::to_string(maxChars) + " characters";
  return std::nullopt;
}

}  // namespace sb::server
