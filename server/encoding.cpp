/*
 * Turns bytes into lowercase hex text, either as they are or after hashing them with SHA-256
 * through OpenSSL.
 */
#include "server/encoding.h"

#include <openssl/evp.h>

#include <array>

namespace sb::server {

std::string Sha256Hex(std::string_view bytes) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr);
  return LowerHex(digest.data(), length);
}

std::string LowerHex(const unsigned char* bytes, size_t length) {
  static const char* hex = "0123456789abcdef";
  std::string out;
  out.reserve(length * 2);
  for (size_t i = 0; i < length; ++i) {
    // The high half goes first, so the byte 0x3f is written "3f".
    out.push_back(hex[bytes[i] >> 4]);
    out.push_back(hex[bytes[i] & 15]);
  }
  return out;
}

}  // namespace sb::server
