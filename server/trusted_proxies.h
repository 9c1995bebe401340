#pragma once
// The reverse proxies (a TLS front, a load balancer) whose word on a client's address is taken.
// Each hop appends the address it was reached from to X-Forwarded-For, so only the right-most
// entries are known to be true: read from the right, past the hops that are trusted proxies
// themselves, the first that is not is the client. Everything to its left is the client's own
// say and may be forged. From a peer that is not a trusted proxy the header means nothing.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "server/client_address.h"

namespace sb::server {

class TrustedProxies {
 public:
  // ADDR or ADDR/PREFIX, IPv4 or IPv6 (an IPv4 one also matches the IPv4 clients of an IPv6
  // socket); false for anything else.
  bool Add(const std::string& text);
  bool Empty() const { return networks_.empty(); }
  bool Trusts(const std::string& address) const;
  // Who sent a request that came from peer with this X-Forwarded-For ("" when it had none). A
  // malformed entry ends the reading: the trusted hop right of it, which vouched for it, stands.
  ClientAddress ClientOf(const ClientAddress& peer, std::string_view forwardedFor) const;

 private:
  struct Network {
    std::array<uint8_t, 16> bytes;  // IPv4 as ::ffff:a.b.c.d
    int bits;
  };
  std::vector<Network> networks_;
};

}  // namespace sb::server
