// Whose address a request through a reverse proxy is counted by: the right-most X-Forwarded-For
// entry that is not a trusted proxy, never what a client wrote to its left, and nothing the header
// says when it did not come from a trusted proxy.
#include <gtest/gtest.h>
#include <unistd.h>

#include <ostream>
#include <string>
#include <vector>

#include "server/trusted_proxies.h"
#include "tests/server/raw_client.h"
#include "tests/server/server_fixture.h"

namespace sb::server {
namespace {

// One request as the server meets it: whom it trusts, who connected, what the header said, and
// whom the request must be counted by.
struct HopCase {
  const char* name;
  std::vector<std::string> proxies;
  const char* peer;
  const char* forwardedFor;
  const char* client;
  const char* limitKey;  // "" when it is the client's address
};

// GoogleTest finds this by argument lookup and names the case in a failure instead of dumping its
// bytes.
void PrintTo(const HopCase& c, std::ostream* out) { *out << c.name; }

const std::vector<std::string> kLoopback = {"127.0.0.1"};
// A proxy on this machine behind a network of others, for headers with more than one trusted hop.
const std::vector<std::string> kChain = {"127.0.0.1", "10.0.0.0/8"};

const HopCase kHops[] = {
    {"AnUntrustedPeersHeaderIsIgnored", kLoopback, "203.0.113.9", "198.51.100.7", "203.0.113.9", ""},
    {"APeerOutsideATrustedNetwork", {"10.0.0.0/8"}, "11.0.0.1", "198.51.100.7", "11.0.0.1", ""},
    {"OneProxy", kLoopback, "127.0.0.1", "198.51.100.7", "198.51.100.7", ""},
    {"AProxyThatSaysNothingIsTheClient", kLoopback, "127.0.0.1", "", "127.0.0.1", ""},
    {"SpoofedLeftMostEntriesAreNotBelieved", kLoopback, "127.0.0.1", "1.1.1.1, 2.2.2.2, 198.51.100.7", "198.51.100.7", ""},
    {"TrustedHopsArePassedOver", kChain, "127.0.0.1", "1.1.1.1, 198.51.100.7, 10.1.2.3", "198.51.100.7", ""},
    {"AnAllTrustedChainEndsAtItsLeftMost", kChain, "127.0.0.1", "10.0.0.5, 10.0.0.6", "10.0.0.5", ""},
    {"AMalformedEntryLeavesTheHopThatVouchedForIt", kChain, "127.0.0.1", "198.51.100.7, bogus, 10.0.0.6", "10.0.0.6", ""},
    {"AMalformedLastEntryLeavesThePeer", kLoopback, "127.0.0.1", "198.51.100.7, unknown", "127.0.0.1", ""},
    {"AnEntryWithAPortIsMalformed", kLoopback, "127.0.0.1", "198.51.100.7:4242", "127.0.0.1", ""},
    {"AnEmptyEntryIsMalformed", kLoopback, "127.0.0.1", "198.51.100.7, ", "127.0.0.1", ""},
    {"AShortenedIpv4IsMalformed", kLoopback, "127.0.0.1", "10.1", "127.0.0.1", ""},
    {"SpacesAndTabsAroundAnEntry", kLoopback, "127.0.0.1", "1.1.1.1,\t198.51.100.7 ", "198.51.100.7", ""},
    {"AnIpv6ClientIsCountedByItsSlash64", {"::1"}, "::1", "2001:db8:1:2:3:4:5:6", "2001:db8:1:2:3:4:5:6", "2001:db8:1:2::/64"},
    {"AnIpv6ProxyNetwork", {"2001:db8:ff::/48"}, "2001:db8:ff::1", "198.51.100.7", "198.51.100.7", ""},
    {"AnIpv6EntryInBracketsIsMalformed", {"::1"}, "::1", "[2001:db8::1]", "::1", "::/64"},
    {"AnIpv4MappedEntryIsIpv4", kLoopback, "127.0.0.1", "::ffff:198.51.100.7", "198.51.100.7", ""},
};

class ForwardedForTest : public testing::TestWithParam<HopCase> {};

TEST_P(ForwardedForTest, NamesTheRightMostUntrustedHop) {
  const HopCase& c = GetParam();
  TrustedProxies proxies;
  for (const std::string& p : c.proxies) ASSERT_TRUE(proxies.Add(p)) << p;
  // The peer is parsed first because ClientOf takes an address already in its parsed form, while
  // the header goes in as raw text.
  std::optional<ClientAddress> peer = ClientAddressOf(std::string_view(c.peer));
  ASSERT_TRUE(peer);
  ClientAddress client = proxies.ClientOf(*peer, c.forwardedFor);
  EXPECT_EQ(client.address, c.client);
  // An IPv4 client is limited by its full address, an IPv6 one by its first 64 bits:
  // 2001:db8:1:2:3:4:5:6 falls under 2001:db8:1:2::/64, and ::1 under ::/64. The address itself
  // stays whole.
  EXPECT_EQ(client.limitKey, *c.limitKey ? c.limitKey : c.client);
}

// The case's name becomes part of the test's name, so it has to be unique here and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Hops, ForwardedForTest, testing::ValuesIn(kHops),
                         [](const testing::TestParamInfo<HopCase>& p) { return std::string(p.param.name); });

struct ProxyFlagCase {
  const char* name;
  const char* text;
  bool taken;
};

void PrintTo(const ProxyFlagCase& c, std::ostream* out) { *out << c.name; }

// The prefix limit follows the family: 33 is one past IPv4's 32 bits, 129 one past IPv6's 128.
// Zero is allowed and covers the whole family, but a slash with nothing after it is refused rather
// than read as zero.
const ProxyFlagCase kProxyFlags[] = {
    {"AnIpv4Address", "127.0.0.1", true},
    {"AnIpv4Network", "10.0.0.0/8", true},
    {"AnIpv6Network", "2001:db8::/32", true},
    {"AWholeFamily", "0.0.0.0/0", true},
    {"APrefixLongerThanIpv4", "10.0.0.0/33", false},
    {"APrefixLongerThanIpv6", "::1/129", false},
    {"ANegativePrefix", "10.0.0.0/-1", false},
    {"NoPrefixAfterTheSlash", "10.0.0.0/", false},
    {"TwoSlashes", "10.0.0.0/8/9", false},
    {"AName", "proxy.example.org", false},
    {"Nothing", "", false},
};

class TrustedProxyFlagTest : public testing::TestWithParam<ProxyFlagCase> {};

TEST_P(TrustedProxyFlagTest, TakesOnlyAnAddressOrANetwork) {
  EXPECT_EQ(TrustedProxies().Add(GetParam().text), GetParam().taken);
}

INSTANTIATE_TEST_SUITE_P(Values, TrustedProxyFlagTest, testing::ValuesIn(kProxyFlags),
                         [](const testing::TestParamInfo<ProxyFlagCase>& p) { return std::string(p.param.name); });

TEST(TrustedProxiesTest, ANetworkHoldsOnlyItsOwn) {
  TrustedProxies proxies;
  ASSERT_TRUE(proxies.Add("192.168.4.0/22"));
  EXPECT_TRUE(proxies.Trusts("192.168.7.255"));
  EXPECT_FALSE(proxies.Trusts("192.168.8.0"));
  EXPECT_FALSE(proxies.Trusts("::ffff:192.168.3.255"));
  EXPECT_TRUE(proxies.Trusts("::ffff:192.168.5.1"));  // an IPv4 client of an IPv6 socket
}

class ProxiedServerTest : public ServerFixture {
 protected:
  // Gives 0 when no answer came at all, which no HTTP status can be mistaken for.
  int Read(const char* forwardedFor) {
    auto r = client->Get("/api/top", {{"X-Forwarded-For", forwardedFor}});
    return r ? r->status : 0;
  }
};

TEST_F(ProxiedServerTest, EachClientBehindTheProxyIsLimitedApart) {
  ServerConfig c;
  c.trustedProxies = {"127.0.0.1"};
  // With time standing still nothing is refilled, so each client has exactly two reads for the
  // whole test.
  c.readBurst = 2;  // and the test's clock never moves
  StartServer(c);
  EXPECT_EQ(Read("198.51.100.1"), 200);
  EXPECT_EQ(Read("203.0.113.50, 198.51.100.1"), 200);
  EXPECT_EQ(Read("203.0.113.51, 198.51.100.1"), 429) << "a forged left-most entry buys no fresh share";
  EXPECT_EQ(Read("198.51.100.2"), 200);
  // From a peer that is no proxy the header is ignored: it is counted as itself.
  int fd = ConnectFrom("127.0.0.2", server->port());
  SendAll(fd, "GET /api/top HTTP/1.1\r\nHost: x\r\nX-Forwarded-For: 198.51.100.1\r\nConnection: close\r\n\r\n");
  EXPECT_EQ(StatusOf(Heard(fd, 2.0)), 200);
  close(fd);
}

// A proxy's connections carry many players': the per-address cap is for clients, not for it.
TEST_F(ProxiedServerTest, TheProxysConnectionsAreNotCappedAsOneClients) {
  ServerConfig c;
  c.trustedProxies = {"127.0.0.1"};
  c.connectionsPerAddress = 2;
  StartServer(c);
  // Opens three connections from one address and asks on the last. The first two stay open until
  // the answer is in, since closing them earlier would take them off the count and leave the cap
  // untested.
  auto third = [this](const char* from) {
    int fds[3];
    for (int& fd : fds) fd = ConnectFrom(from, server->port());
    SendAll(fds[2], "GET /api/health HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    int status = StatusOf(Heard(fds[2], 2.0));
    for (int fd : fds) close(fd);
    return status;
  };
  // Both addresses go over the cap of 2 with their third connection; only the trusted one is let
  // through.
  EXPECT_EQ(third("127.0.0.1"), 200);
  EXPECT_EQ(third("127.0.0.2"), 429);
}

}  // namespace
}  // namespace sb::server
