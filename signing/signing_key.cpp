#include "signing/signing_key.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <system_error>

#include "engine/log.h"

namespace sb {

namespace {

constexpr size_t kSeedBytes = 32, kSignatureBytes = 64;
using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using Context = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;

std::string Hex(const unsigned char* bytes, size_t n) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    out.push_back(digits[bytes[i] >> 4]);
    out.push_back(digits[bytes[i] & 15]);
  }
  return out;
}

std::optional<std::string> FromHex(std::string_view hex) {
  auto nibble = [](char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1; };
  if (hex.size() % 2) return std::nullopt;
  std::string out;
  for (size_t i = 0; i < hex.size(); i += 2) {
    int hi = nibble(hex[i]), lo = nibble(hex[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out.push_back(static_cast<char>(hi << 4 | lo));
  }
  return out;
}

Key PrivateKey(const std::string& seed) {
  return Key(EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr,
                                          reinterpret_cast<const unsigned char*>(seed.data()), seed.size()),
             &EVP_PKEY_free);
}

// Owner-only from the first byte: the file is made with mode 0600, filled, flushed, then renamed in.
bool WritePrivate(const std::filesystem::path& file, const std::string& bytes) {
  std::filesystem::path tmp = file;
  tmp += ".tmp";
  ::unlink(tmp.c_str());
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool ok = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  if (ok && ::rename(tmp.c_str(), file.c_str()) == 0) return true;
  ::unlink(tmp.c_str());
  return false;
}

std::optional<std::string> ReadSeed(const std::filesystem::path& file, bool& present) {
  std::ifstream in(file, std::ios::binary);
  present = static_cast<bool>(in);
  if (!in) return std::nullopt;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  std::optional<std::string> seed = FromHex(text);
  if (!seed || seed->size() != kSeedBytes) return std::nullopt;
  return seed;
}

}  // namespace

std::optional<SigningKey> SigningKey::LoadOrCreate(const std::filesystem::path& dataDir, std::string* error) {
  std::filesystem::path file = dataDir / kFileName;
  bool present = false;
  if (std::optional<std::string> seed = ReadSeed(file, present)) return SigningKey(*seed);
  std::error_code ec;
  if (present) std::filesystem::rename(file, file.string() + ".bad", ec);  // kept aside, not thrown away
  unsigned char seed[kSeedBytes];
  std::filesystem::create_directories(dataDir, ec);
  if (RAND_bytes(seed, sizeof seed) != 1 || !WritePrivate(file, Hex(seed, sizeof seed) + "\n")) {
    if (error) *error = "cannot make a signing key in " + dataDir.string();
    return std::nullopt;
  }
  return SigningKey(std::string(reinterpret_cast<char*>(seed), sizeof seed));
}

std::string SigningKey::PlayerKey(const std::filesystem::path& dataDir) {
  std::string why;
  std::optional<SigningKey> key = LoadOrCreate(dataDir, &why);
  std::string pub = key ? key->PublicKey() : "";
  if (pub.empty())
    Log::Error((why.empty() ? "The signing key cannot be used" : why) +
               "; runs are played unkeyed and the leaderboard server will refuse them");
  return pub;
}

std::string SigningKey::PublicKey() const {
  Key key = PrivateKey(seed_);
  unsigned char pub[kSeedBytes];
  size_t length = sizeof pub;
  if (!key || EVP_PKEY_get_raw_public_key(key.get(), pub, &length) != 1) return "";
  return std::string(reinterpret_cast<char*>(pub), length);
}

std::string SigningKey::PublicKeyHex() const {
  std::string pub = PublicKey();
  return Hex(reinterpret_cast<const unsigned char*>(pub.data()), pub.size());
}

std::string SigningKey::SignHex(std::string_view message) const {
  Key key = PrivateKey(seed_);
  Context ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  unsigned char signature[kSignatureBytes];
  size_t length = sizeof signature;
  if (!key || !ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
      EVP_DigestSign(ctx.get(), signature, &length, reinterpret_cast<const unsigned char*>(message.data()),
                     message.size()) != 1)
    return "";
  return Hex(signature, length);
}

bool SigningKey::Verify(std::string_view publicKeyHex, std::string_view message, std::string_view signatureHex) {
  std::optional<std::string> pub = FromHex(publicKeyHex), signature = FromHex(signatureHex);
  if (!pub || pub->size() != kSeedBytes || !signature || signature->size() != kSignatureBytes) return false;
  Key key(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(pub->data()),
                                      pub->size()),
          &EVP_PKEY_free);
  Context ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  return key && ctx && EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) == 1 &&
         EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature->data()), signature->size(),
                          reinterpret_cast<const unsigned char*>(message.data()), message.size()) == 1;
}

std::string SigningKey::RunMessage(std::string_view player, std::string_view replayBytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(replayBytes.data(), replayBytes.size(), digest, &length, EVP_sha256(), nullptr);
  std::string message = "switchback run 1\n";
  message.append(player);
  message += '\n';
  message += Hex(digest, length);
  return message;
}

}  // namespace sb
