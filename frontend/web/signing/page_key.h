#pragma once
// The page installation's signing key, made and kept by the browser (web/board_pre.js) before the
// game starts: its public half keys the runs played here, its private half never leaves the browser.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace sb {

class PageKey {
 public:
  // The 32 bytes of the public key; "" when this browser could not make or keep one.
  static std::string PublicKey();
  // The salt of the key's runs (the browser hashes it: the page has no SHA-256 of its own).
  static std::optional<uint64_t> Salt();
  // The salt of this key or of another: a ranked run fetched to watch is keyed to its player's,
  // which the browser hashed as the run came (switchbackBoard.fetchReplay). Nothing for a key it
  // has not hashed.
  static std::optional<uint64_t> SaltOf(std::string_view publicKey);
  // The name runs are sent under: the data folder's player_name.txt when the player has chosen
  // one, else "player-" and the key's first six hex digits, so no two installations start alike.
  static std::string PlayerName(const std::filesystem::path& dataDir);
};

}  // namespace sb
