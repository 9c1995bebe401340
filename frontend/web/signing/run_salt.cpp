#include "signing/run_salt.h"

#include "frontend/web/signing/page_key.h"

namespace sb {

// The page hashes no keys of its own: the browser gave it its one key's salt, and those of the
// runs it fetched to watch. Any other key's runs cannot be played right here, so none is played.
std::optional<uint64_t> RunSalt::Of(std::string_view publicKey) {
  if (publicKey.size() != kKeyBytes) return std::nullopt;
  return PageKey::SaltOf(publicKey);
}

}  // namespace sb
