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

constexpr int kKeyBytes = 32;

}  // namespace

std::string PageKey::PublicKey() {
  std::string key;
  for (int i = 0; i < kKeyBytes; ++i) {
    int byte = KeyByte(i);
    if (byte < 0) return "";
    key += static_cast<char>(byte);
  }
  return key;
}

std::optional<uint64_t> PageKey::Salt() {
  if (PublicKey().empty()) return std::nullopt;
  return uint64_t{SaltWord(1)} << 32 | SaltWord(0);
}

std::string PageKey::PlayerName(const std::filesystem::path& dataDir) {
  std::ifstream chosen(dataDir / "player_name.txt");
  std::string name;
  std::getline(chosen, name);
  while (!name.empty() && (name.back() == ' ' || name.back() == '\r' || name.back() == '\t')) name.pop_back();
  if (!name.empty()) return name;
  std::string key = PublicKey();
  static const char kDigits[] = "0123456789abcdef";
  name = "player-";
  for (size_t i = 0; i < 3 && i < key.size(); ++i) {
    auto byte = static_cast<unsigned char>(key[i]);
    name += kDigits[byte >> 4];
    name += kDigits[byte & 15];
  }
  return key.empty() ? "player" : name;
}

}  // namespace sb
