/*
 * Converts between raw bytes and padded Base64 text, passing three bytes or four characters at a
 * time through one 24-bit block. Decoding stops at the first bad group, so a caller gets the whole
 * result or nothing; empty input gives an empty string both ways.
 */
#include "engine/base64.h"

#include <cstdint>

namespace sb {

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int Sextet(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}
}  // namespace

std::optional<std::string> DecodeBase64(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::string out;
  out.reserve(text.size() / 4 * 3);
  for (size_t i = 0; i < text.size(); i += 4) {
    bool last = i + 4 == text.size();
    int pad = last ? (text[i + 3] == '=') + (text[i + 2] == '=') : 0;
    // One '=' must stand last: "AB=C" also counts one, but in the third place, and is refused.
    if (pad == 1 && text[i + 2] == '=') return std::nullopt;
    uint32_t block = 0;
    for (int k = 0; k < 4; ++k) {
      // Padded places count as zero bits; an '=' anywhere else gets -1 from Sextet. "TWE=" reads
      // as 19, 22, 4, 0 and gives "Ma".
      int v = k >= 4 - pad ? 0 : Sextet(text[i + k]);
      if (v < 0) return std::nullopt;
      block = block << 6 | static_cast<uint32_t>(v);
    }
    out.push_back(static_cast<char>(block >> 16));
    if (pad < 2) out.push_back(static_cast<char>(block >> 8 & 0xFF));
    if (pad < 1) out.push_back(static_cast<char>(block & 0xFF));
  }
  return out;
}

std::string EncodeBase64(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (size_t i = 0; i < bytes.size(); i += 3) {
    // Through uint8_t first: a negative char would spread its sign bits over the block.
    uint32_t block = static_cast<uint8_t>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) block |= static_cast<uint8_t>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) block |= static_cast<uint8_t>(bytes[i + 2]);
    out.push_back(kAlphabet[block >> 18 & 63]);
    out.push_back(kAlphabet[block >> 12 & 63]);
    out.push_back(i + 1 < bytes.size() ? kAlphabet[block >> 6 & 63] : '=');
    out.push_back(i + 2 < bytes.size() ? kAlphabet[block & 63] : '=');
  }
  return out;
}

}  // namespace sb
