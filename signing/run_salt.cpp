#include "signing/run_salt.h"

#include <openssl/evp.h>

namespace sb {

std::optional<uint64_t> RunSalt::Of(std::string_view publicKey) {
  if (publicKey.size() != kKeyBytes) return std::nullopt;
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(publicKey.data(), publicKey.size(), digest, &length, EVP_sha256(), nullptr) != 1 || length < 8)
    return std::nullopt;
  uint64_t salt = 0;
  for (int i = 7; i >= 0; --i) salt = salt << 8 | digest[i];
  // Salt 0 means unkeyed; one key in 2^64 would land there, so it is moved off it.
  return salt == 0 ? 1 : salt;
}

}  // namespace sb
