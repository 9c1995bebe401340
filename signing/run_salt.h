#pragma once
// A run is keyed to the player who played it: every reseed of the game's generator mixes in a salt
// drawn from the player's public key, so a recorded run plays the same way only under that key, and
// a copy sent under another key is a different run that does not match its recording.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace sb {

class RunSalt {
 public:
  static constexpr size_t kKeyBytes = 32;  // an Ed25519 public key

  // The first 8 bytes (little-endian) of the SHA-256 of the 32-byte key: 64 bits, so nobody finds
  // another key with the same salt. Nothing for a key of another size, or where no SHA-256 is built
  // in (the page), so a keyed run is never played with the wrong salt.
  static std::optional<uint64_t> Of(std::string_view publicKey);
};

}  // namespace sb
