#include "signing/run_salt.h"

namespace sb {

// The page has no SHA-256 of its own and no signing key: it plays unkeyed runs only.
std::optional<uint64_t> RunSalt::Of(std::string_view) { return std::nullopt; }

}  // namespace sb
