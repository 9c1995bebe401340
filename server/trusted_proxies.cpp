/*
 * Decides whether an address lies in one of the configured networks, and walks X-Forwarded-For
 * from the right to find a request's client. Add and Trusts both turn text into the same 16-byte
 * form, so one prefix match serves IPv4 and IPv6. The list has no lock, so Add must not run beside
 * lookups.
 */
#include "server/trusted_proxies.h"

#include <arpa/inet.h>

#include <charconv>
#include <cstring>
#include <optional>

namespace sb::server {

namespace {

// An address as 16 bytes, IPv4 mapped into IPv6, so one comparison serves both; bits: its length.
std::optional<std::array<uint8_t, 16>> Bytes(const std::string& text, int& bits) {
  std::array<uint8_t, 16> out{};
  in_addr v4;
  if (inet_pton(AF_INET, text.c_str(), &v4) == 1) {
    out[10] = out[11] = 0xFF;
    std::memcpy(out.data() + 12, &v4, 4);
    bits = 32;
    return out;
  }
  if (inet_pton(AF_INET6, text.c_str(), out.data()) == 1) {
    bits = 128;
    return out;
  }
  return std::nullopt;
}

// Whole bytes first, then the leftover high bits: an IPv4 /20 is 116 bits here, so 14 bytes must
// be equal and the next is masked with 0xF0; a third octet of 15 matches 0, 16 does not.
bool SamePrefix(const std::array<uint8_t, 16>& a, const std::array<uint8_t, 16>& b, int bits) {
  int whole = bits / 8, rest = bits % 8;
  if (std::memcmp(a.data(), b.data(), static_cast<size_t>(whole)) != 0) return false;
  // Also keeps a 128-bit prefix from reading a byte past the end.
  if (rest == 0) return true;
  uint8_t mask = static_cast<uint8_t>(0xFF << (8 - rest));
  return (a[static_cast<size_t>(whole)] & mask) == (b[static_cast<size_t>(whole)] & mask);
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

}  // namespace

bool TrustedProxies::Add(const std::string& text) {
  size_t slash = text.find('/');
  int length = 0;
  std::optional<std::array<uint8_t, 16>> bytes = Bytes(text.substr(0, slash), length);
  if (!bytes) return false;
  int bits = length;
  if (slash != std::string::npos) {
    const char* first = text.data() + slash + 1;
    const char* last = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(first, last, bits);
    if (ec != std::errc() || ptr != last || first == last || bits < 0 || bits > length) return false;
  }
  // An IPv4 prefix grows by the 96 bits of the mapping: /8 is kept as 104.
  networks_.push_back({*bytes, bits + (128 - length)});
  return true;
}

bool TrustedProxies::Trusts(const std::string& address) const {
  int length = 0;
  std::optional<std::array<uint8_t, 16>> bytes = Bytes(address, length);
  if (!bytes) return false;
  for (const Network& n : networks_)
    if (SamePrefix(*bytes, n.bytes, n.bits)) return true;
  return false;
}

ClientAddress TrustedProxies::ClientOf(const ClientAddress& peer, std::string_view forwardedFor) const {
  ClientAddress client = peer;
  if (!Trusts(peer.address)) return client;
  while (!forwardedFor.empty()) {
    size_t comma = forwardedFor.rfind(',');
    std::string_view hop = Trim(comma == std::string_view::npos ? forwardedFor : forwardedFor.substr(comma + 1));
    forwardedFor = comma == std::string_view::npos ? std::string_view() : forwardedFor.substr(0, comma);
    std::optional<ClientAddress> parsed = ClientAddressOf(hop);
    if (!parsed) break;
    client = *parsed;
    // The hop is taken before it is tested, so the first untrusted one is the answer; when all are
    // trusted, the left-most stands.
    if (!Trusts(client.address)) break;
  }
  return client;
}

}  // namespace sb::server
