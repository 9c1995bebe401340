/*
 * Checks and repairs UTF-8 one sequence at a time: both public functions advance by the length
 * SequenceAt returns, where 0 marks a bad start.
 */
#include "engine/utf8.h"

#include <cstdint>

namespace sb::utf8 {

namespace {

// The length of the well-formed sequence at the start of text, or 0 when it does not start with one.
size_t SequenceAt(std::string_view text) {
  // Reads the first byte unchecked, so the text must not be empty; both callers loop only while it
  // is not.
  auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
  uint8_t lead = byte(0);
  if (lead < 0x80) return 1;
  size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  if (length == 0 || text.size() < length) return 0;
  uint32_t point = lead & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    point = point << 6 | (byte(i) & 0x3F);
  }
  // The smallest code point for each length: C0 80 decodes to 0, below 0x80, and is refused as
  // overlong.
  static constexpr uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  bool surrogate = point >= 0xD800 && point <= 0xDFFF;
  return point < kSmallest[length] || point > 0x10FFFF || surrogate ? 0 : length;
}

}  // namespace

bool IsValid(std::string_view text) {
  while (!text.empty()) {
    size_t n = SequenceAt(text);
    if (n == 0) return false;
    text.remove_prefix(n);
  }
  return true;
}

std::string Repaired(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    size_t n = SequenceAt(text);
    if (n == 0) {
      out += "\xEF\xBF\xBD";
      // Skips just the one byte, so E2 82 41 becomes two replacement marks and then A.
      n = 1;
    } else {
      out.append(text.substr(0, n));
    }
    text.remove_prefix(n);
  }
  return out;
}

}  // namespace sb::utf8
