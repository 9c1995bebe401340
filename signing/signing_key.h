#pragma once
// This installation's signing key (Ed25519): made on first use in the data folder, readable by its
// owner only, never logged or shown. The game signs each run it sends with it, and the server binds
// a player's name to the first key that claims it, so nobody else can post under that name.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace sb {

class SigningKey {
 public:
  static constexpr const char* kFileName = "signing_key";

  // The key kept in dataDir, made there when there is none; nothing (and why, in error) when it
  // can be neither read nor made. A damaged key file is kept aside and a new key made.
  static std::optional<SigningKey> LoadOrCreate(const std::filesystem::path& dataDir, std::string* error = nullptr);

  // The public key (32 bytes) that keys this installation's runs, the key in dataDir made if missing;
  // "" when it can be neither read nor made: the game then plays unkeyed runs, kept but refused by
  // the board, and says so in one log line (never the key).
  static std::string PlayerKey(const std::filesystem::path& dataDir);

  // Writes the key to file, owner-only (mode 0600), so another installation can import it; false,
  // with why in error, when file exists already or cannot be written.
  bool Export(const std::filesystem::path& file, std::string* error = nullptr) const;
  // Makes the key in file (as Export writes it) dataDir's key. A different key there before is kept
  // aside beside it (signing_key.replaced, then .replaced-2 ...); nothing changes when file holds
  // no key or the key cannot be written.
  static std::optional<SigningKey> Import(const std::filesystem::path& file, const std::filesystem::path& dataDir,
                                          std::string* error = nullptr);

  // The 32 bytes of the public key ("" if OpenSSL cannot derive it), as a replay records it.
  std::string PublicKey() const;
  // Hex: 64 digits for the public key, 128 for a signature.
  std::string PublicKeyHex() const;
  std::string SignHex(std::string_view message) const;
  static bool Verify(std::string_view publicKeyHex, std::string_view message, std::string_view signatureHex);

  // What is signed for one run: the player's name and the SHA-256 of the replay file as sent.
  static std::string RunMessage(std::string_view player, std::string_view replayBytes);

 private:
  explicit SigningKey(std::string seed) : seed_(std::move(seed)) {}
  std::string seed_;  // the 32-byte private key
};

}  // namespace sb
