#include "signing/run_salt.h"

#include "frontend/web/signing/page_key.h"

namespace sb {

// The page hashes no keys of its own: the browser gave it its one key's salt. Any other key's
// runs cannot be played right here, so none is played at all.
std::optional<uint64_t> RunSalt::Of(std::string_view publicKey) {
  if (publicKey.size() != kKeyBytes || publicKey != PageKey::PublicKey()) return std::nullopt;
  return PageKey::Salt();
}

}  // namespace sb
