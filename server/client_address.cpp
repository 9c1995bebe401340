/*
 * Turns a socket's peer or an address in text into the strings clients are counted by. Both forms
 * of ClientAddressOf end in FromIpv4 or FromIpv6, so a client gets the same keys either way.
 */
#include "server/client_address.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstring>

namespace sb::server {

namespace {

ClientAddress FromIpv4(in_addr ip) {
  char text[INET_ADDRSTRLEN] = "?";
  ClientAddress c;
  inet_ntop(AF_INET, &ip, text, sizeof text);
  c.address = c.limitKey = text;
  // The address is in network byte order, so the mask must be too. It clears the last of the four
  // numbers.
  ip.s_addr &= htonl(0xFFFFFF00u);
  inet_ntop(AF_INET, &ip, text, sizeof text);
  c.network = std::string(text) + "/24";
  return c;
}

ClientAddress FromIpv6(in6_addr ip) {
  // Mapped addresses differ only in their last 4 bytes; as IPv6 they would all share one /64.
  if (IN6_IS_ADDR_V4MAPPED(&ip)) {
    in_addr v4;
    std::memcpy(&v4, ip.s6_addr + 12, 4);
    return FromIpv4(v4);
  }
  char text[INET6_ADDRSTRLEN] = "?";
  ClientAddress c;
  inet_ntop(AF_INET6, &ip, text, sizeof text);
  c.address = text;
  std::memset(ip.s6_addr + 8, 0, 8);
  inet_ntop(AF_INET6, &ip, text, sizeof text);
  c.network = c.limitKey = std::string(text) + "/64";
  return c;
}

}  // namespace

ClientAddress ClientAddressOf(const sockaddr_storage& peer) {
  if (peer.ss_family == AF_INET) return FromIpv4(reinterpret_cast<const sockaddr_in&>(peer).sin_addr);
  if (peer.ss_family != AF_INET6) return {"?", "?", "?"};
  return FromIpv6(reinterpret_cast<const sockaddr_in6&>(peer).sin6_addr);
}

std::optional<ClientAddress> ClientAddressOf(std::string_view text) {
  // INET6_ADDRSTRLEN counts the closing NUL, so text of that length is already too long.
  if (text.empty() || text.size() >= INET6_ADDRSTRLEN) return std::nullopt;
  std::string z(text);
  in_addr v4;
  in6_addr v6;
  if (inet_pton(AF_INET, z.c_str(), &v4) == 1) return FromIpv4(v4);
  if (inet_pton(AF_INET6, z.c_str(), &v6) == 1) return FromIpv6(v6);
  return std::nullopt;
}

}  // namespace sb::server
