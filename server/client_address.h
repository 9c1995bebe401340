#pragma once
// Who a connection comes from, as the service's caps and the server's limits count clients. One
// person rarely holds a whole IPv4 /24 but easily holds an IPv6 /64 (a home is given one), so
// per-client limits count an IPv6 client by its /64, and connection caps also count each network.
#include <sys/socket.h>

#include <optional>
#include <string>
#include <string_view>

namespace sb::server {

struct ClientAddress {
  std::string address;  // as text; an IPv4 client of an IPv6 socket as plain IPv4
  std::string network;  // the IPv4 /24 or the IPv6 /64, as "prefix/bits"
  std::string limitKey;  // what per-client limits count by: the IPv4 address, or the IPv6 /64
};

ClientAddress ClientAddressOf(const sockaddr_storage& peer);
// From an address as text (IPv4, or IPv6 without brackets, port or zone); nothing for anything else.
std::optional<ClientAddress> ClientAddressOf(std::string_view text);

}  // namespace sb::server
