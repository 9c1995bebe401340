/*
 * Keeps an installation's Ed25519 key as a small hex file and signs with it. Each operation
 * rebuilds the OpenSSL key from the 32-byte seed and frees it through an owning pointer.
 * LoadOrCreate reads the key file, or makes a key when the file is missing or unusable; Import and
 * Export use the same text form. A file that stands in the way is kept under another name or left
 * alone. RunMessage builds the text that ties a run to its player, for SignHex to sign and Verify
 * to check.
 */
#include "signing/signing_key.h"

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <system_error>

#include "engine/file_system.h"
#include "engine/log.h"

namespace sb {

namespace {

// An Ed25519 public key is 32 bytes as well, so kSeedBytes also sizes the public keys in PublicKey
// and Verify.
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
  // Upper-case digits count as errors here. SeedIn lowers its text first, but Verify does not, so
  // it takes lower-case hex only.
  auto nibble = [](char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1; };
  // The loop reads digits in pairs, so an odd length would run past the end.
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
  // OpenSSL returns null for a seed of the wrong length, so callers test the key before using it.
  return Key(EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr,
                                          reinterpret_cast<const unsigned char*>(seed.data()), seed.size()),
             &EVP_PKEY_free);
}

// A key file holds 64 hex digits; anything near that size is allowed for spaces and line ends.
constexpr size_t kMaxKeyFileBytes = 4096;

bool Space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The seed the text holds: 64 hex digits of either case, with any spaces or line ends around them.
std::optional<std::string> SeedIn(std::string_view text) {
  while (!text.empty() && Space(text.front())) text.remove_prefix(1);
  while (!text.empty() && Space(text.back())) text.remove_suffix(1);
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'F' ? c - 'A' + 'a' : c);
  std::optional<std::string> seed = FromHex(lower);
  // FromHex accepts any even number of digits, so the length is checked separately: 62 digits
  // decode well but give only 31 bytes.
  if (!seed || seed->size() != kSeedBytes) return std::nullopt;
  return seed;
}

// What the player's name on the leaderboard server depends on, said wherever the key changes.
const char* kNameNote =
    "; a name this installation used on the leaderboard server stays bound to the old key: put it back to "
    "keep that name, or write another name in player_name.txt";

// The key in file, or nothing with why (a missing file is no problem: problem stays empty).
std::optional<std::string> ReadSeed(const std::filesystem::path& file, std::string& problem) {
  // LoadOrCreate depends on the difference between the two failures: an empty problem means the
  // place is free for a new key, while a filled one means something is there and has to be moved
  // first.
  if (!files::Exists(file)) {
    std::error_code ec;
    // A link to nothing is something in the key's place all the same.
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(file, ec))) problem = "is a link to nothing";
    return std::nullopt;
  }
  std::optional<std::string> text = files::ReadAll(file, kMaxKeyFileBytes, &problem);
  if (!text) return std::nullopt;
  std::optional<std::string> seed = SeedIn(*text);
  if (!seed) problem = text->empty() ? "is empty" : "does not hold a key (64 hex digits)";
  return seed;
}

// Others may not read a private key: one line, and the file is made owner-only.
void MakeOwnerOnly(const std::filesystem::path& file) {
  // The mask 077 picks the group and other permission bits: 0644 leaves 044 and leads to the
  // chmod, 0600 leaves 0 and returns silently. A chmod that fails only warns, and the key is still
  // used.
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0 || (st.st_mode & 077) == 0) return;
  if (::chmod(file.c_str(), 0600) == 0)
    Log::Warning("The signing key " + file.string() + " was readable by other users; it is now readable by its owner only");
  else
    Log::Warning("The signing key " + file.string() + " is readable by other users and cannot be made owner-only");
}

}  // namespace

std::optional<SigningKey> SigningKey::LoadOrCreate(const std::filesystem::path& dataDir, std::string* error) {
  std::filesystem::path file = dataDir / kFileName;
  auto fail = [&](std::string why) -> std::optional<SigningKey> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  files::RemoveStaleTemps(file);
  // The second pass serves the case where another process creates the file between ReadSeed and
  // CreateNew. CreateNew then reports Exists, and the next pass reads the winner's key, so both
  // processes end up with the same one.
  for (int attempt = 0; attempt < 2; ++attempt) {
    std::string problem;
    if (std::optional<std::string> seed = ReadSeed(file, problem)) {
      MakeOwnerOnly(file);
      return SigningKey(*seed);
    }
    if (!problem.empty()) {
      // Kept aside under a name of its own, never over an earlier one: it may be the only copy.
      std::filesystem::path aside = files::KeepAside(file);
      // Without room for a new file the attempt ends here, and the unusable file stays where it
      // is.
      if (aside.empty())
        return fail("the signing key " + file.string() + " " + problem + " and cannot be moved aside, so no new key is made");
      Log::Error("The signing key " + file.string() + " " + problem + "; kept aside as " + aside.string() +
                 " and a new key made" + kNameNote);
    }
    unsigned char seed[kSeedBytes];
    // On failure the buffer holds no dependable randomness, so nothing is written and no key is
    // made from it.
    if (RAND_bytes(seed, sizeof seed) != 1) return fail("no random bytes for a signing key");
    std::string why;
    switch (files::CreateNew(file, Hex(seed, sizeof seed) + "\n", 0600, &why)) {
      case files::NewFile::Created:
        // Built from the same bytes that went into the file, so there is no need to read it back.
        return SigningKey(std::string(reinterpret_cast<char*>(seed), sizeof seed));
      case files::NewFile::Exists:
        continue;  // another game made one just now: that one is this installation's key
      case files::NewFile::Failed:
        return fail("cannot make a signing key in " + dataDir.string() + " (" + why + ")");
    }
  }
  return fail("the signing key " + file.string() + " keeps changing");
}

bool SigningKey::Export(const std::filesystem::path& file, std::string* error) const {
  std::string why;
  // An existing file is refused, not replaced, since it could hold another key. The text has the
  // form ReadSeed expects, so Import can take it back.
  switch (files::CreateNew(file, Hex(reinterpret_cast<const unsigned char*>(seed_.data()), seed_.size()) + "\n", 0600,
                           &why)) {
    case files::NewFile::Created:
      return true;
    case files::NewFile::Exists:
      why = file.string() + " exists already: the key is written only to a new file";
      break;
    case files::NewFile::Failed:
      why = "cannot write " + file.string() + " (" + why + ")";
      break;
  }
  if (error) *error = why;
  return false;
}

std::optional<SigningKey> SigningKey::Import(const std::filesystem::path& file, const std::filesystem::path& dataDir,
                                             std::string* error) {
  auto fail = [&](std::string why) -> std::optional<SigningKey> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  std::string problem;
  std::optional<std::string> seed = ReadSeed(file, problem);
  // ReadSeed leaves problem empty for a missing file. That is normal for LoadOrCreate but an error
  // here, hence the general wording. Nothing in dataDir has been touched yet, so a bad source
  // leaves the present key as it was.
  if (!seed) return fail(file.string() + " " + (problem.empty() ? "cannot be read" : problem) + ": no key imported");
  std::filesystem::path own = dataDir / kFileName;
  std::string ownProblem;
  std::optional<std::string> before = ReadSeed(own, ownProblem);
  // The same key is already installed, so importing it twice does not leave needless .replaced
  // copies.
  if (before == seed) return SigningKey(*seed);
  std::string contents = Hex(reinterpret_cast<const unsigned char*>(seed->data()), seed->size()) + "\n";
  std::error_code ec;
  // The result is not tested here; if the folder could not be made, the write below fails and
  // reports it.
  std::filesystem::create_directories(dataDir, ec);
  // With no key in place there is nothing to keep aside. CreateNew is used again so that a key
  // made by another process in the meantime is not overwritten.
  if (!files::Exists(own)) {
    if (files::CreateNew(own, contents, 0600, &problem) != files::NewFile::Created)
      return fail("cannot write the key into " + dataDir.string() + " (" + problem + ")");
    return SigningKey(*seed);
  }
  // The key it replaces may still be wanted (runs played with it, a name bound to it).
  std::filesystem::path aside = own.string() + ".replaced";
  // The first copy is named .replaced, the next .replaced-2, then .replaced-3, so earlier copies
  // survive.
  for (int n = 2; files::Exists(aside); ++n) aside = own.string() + ".replaced-" + std::to_string(n);
  // A hard link gives the old key a second name without removing the first, so the key file is not
  // absent at any point, and link itself fails if the new name is already taken. Both names share
  // one file until the write, so the chmod covers the copy too. WriteAtomic has to put a new file
  // in place: rewriting the old one would change the copy as well.
  if (::link(own.c_str(), aside.c_str()) != 0) return fail("cannot keep the present key aside as " + aside.string());
  ::chmod(own.c_str(), 0600);  // the replacement keeps the file's mode: owner-only
  if (!files::WriteAtomic(own, contents)) return fail("cannot write the key into " + dataDir.string());
  return SigningKey(*seed);
}

// Failure is logged here and comes back as an empty string, so the caller gets no separate error.
std::string SigningKey::PlayerKey(const std::filesystem::path& dataDir) {
  std::string why;
  std::optional<SigningKey> key = LoadOrCreate(dataDir, &why);
  std::string pub = key ? key->PublicKey() : "";
  // why stays empty when the key was loaded but its public half could not be derived, so a general
  // message stands in.
  if (pub.empty())
    Log::Error((why.empty() ? "The signing key cannot be used" : why) +
               "; runs are played unkeyed and the leaderboard server will refuse them");
  return pub;
}

std::string SigningKey::PublicKey() const {
  Key key = PrivateKey(seed_);
  unsigned char pub[kSeedBytes];
  size_t length = sizeof pub;
  // length goes in as the size of the buffer and comes out as the number of bytes written.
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
  // The digest argument is null because Ed25519 does its own hashing; OpenSSL accepts it only that
  // way, with the whole message in a single call. Success gives 128 hex digits, and an empty
  // string means signing failed.
  if (!key || !ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
      EVP_DigestSign(ctx.get(), signature, &length, reinterpret_cast<const unsigned char*>(message.data()),
                     message.size()) != 1)
    return "";
  return Hex(signature, length);
}

bool SigningKey::Verify(std::string_view publicKeyHex, std::string_view message, std::string_view signatureHex) {
  std::optional<std::string> pub = FromHex(publicKeyHex), signature = FromHex(signatureHex);
  // Both sizes are checked before any OpenSSL call, so malformed input simply counts as not
  // verified.
  if (!pub || pub->size() != kSeedBytes || !signature || signature->size() != kSignatureBytes) return false;
  Key key(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(pub->data()),
                                      pub->size()),
          &EVP_PKEY_free);
  Context ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  // EVP_DigestVerify can return a negative number on error, which would pass as true, so the
  // result is compared with 1.
  return key && ctx && EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) == 1 &&
         EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature->data()), signature->size(),
                          reinterpret_cast<const unsigned char*>(message.data()), message.size()) == 1;
}

std::string SigningKey::RunMessage(std::string_view player, std::string_view replayBytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(replayBytes.data(), replayBytes.size(), digest, &length, EVP_sha256(), nullptr);
  // The message is this fixed line, the player, a line end and the hex SHA-256 of the replay, with
  // no line end after it. Signer and verifier must build identical bytes, so any change here, even
  // one space, makes existing signatures fail. Hashing keeps the message short however long the
  // replay is.
  std::string message = "switchback run 1\n";
  message.append(player);
  message += '\n';
  message += Hex(digest, length);
  return message;
}

}  // namespace sb
