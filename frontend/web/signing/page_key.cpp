/*
 * Reads the page's public key and the salts of run keys from JavaScript, by single bytes and
 * 32-bit words, and caches nothing: each call asks the page again. An empty public key is the sign
 * that there is no key, and the salt and the player's name both depend on it.
 */
#include "frontend/web/signing/page_key.h"

#include <emscripten.h>

#include <fstream>

namespace sb {
namespace {

EM_JS(int, KeyByte, (int i), {
  var key = Module.switchbackKey;
  return key && i < key.publicKey.length ? key.publicKey[i] : -1;
});
EM_JS(unsigned, SaltWord, (int high), {
  var key = Module.switchbackKey;
  return key ? (high ? key.saltHi : key.saltLo) : 0;
});

// Whether the browser hashed this key for a watched run; its salt's words through lo and hi.
EM_JS(int, HashedSalt, (const char* key, int length, unsigned* lo, unsigned* hi), {
  var salt = switchbackBoard.saltHashed(HEAPU8.slice(key, key + length));
  if (!salt) return 0;
  HEAPU32[lo >> 2] = salt[0];
  HEAPU32[hi >> 2] = salt[1];
  return 1;
});

constexpr int kKeyBytes = 32;

}  // namespace

std::string PageKey::PublicKey() {
  std::string key;
  for (int i = 0; i < kKeyBytes; ++i) {
    int byte = KeyByte(i);
    // -1 lies outside a byte's range, so a missing byte is not mistaken for a zero one; a short
    // key counts as none.
    if (byte < 0) return "";
    key += static_cast<char>(byte);
  }
  return key;
}

std::optional<uint64_t> PageKey::Salt() {
  // SaltWord gives 0 without a key, which could pass for a real salt, so the key is checked first.
  if (PublicKey().empty()) return std::nullopt;
  // Widened before the shift, or the high word would be lost: words 1 and 2 make 0x100000002.
  return uint64_t{SaltWord(1)} << 32 | SaltWord(0);
}

std::optional<uint64_t> PageKey::SaltOf(std::string_view publicKey) {
  if (publicKey == PublicKey()) return Salt();
  unsigned lo = 0, hi = 0;
  if (!HashedSalt(publicKey.data(), static_cast<int>(publicKey.size()), &lo, &hi)) return std::nullopt;
  return uint64_t{hi} << 32 | lo;
}

std::string PageKey::PlayerName(const std::filesystem::path& dataDir) {
  // A missing file leaves the name empty, which leads to the key's digits below.
  std::ifstream chosen(dataDir / "player_name.txt");
  std::string name;
  std::getline(chosen, name);
  while (!name.empty() && (name.back() == ' ' || name.back() == '\r' || name.back() == '\t')) name.pop_back();
  if (!name.empty()) return name;
  std::string key = PublicKey();
  static const char kDigits[] = "0123456789abcdef";
  name = "player-";
  for (size_t i = 0; i < 3 && i < key.size(); ++i) {
    // Unsigned, because a negative char would index before the digits; 0xA3 gives "a3".
    auto byte = static_cast<unsigned char>(key[i]);
    name += kDigits[byte >> 4];
    name += kDigits[byte & 15];
  }
  return key.empty() ? "player" : name;
}

}  // namespace sb
