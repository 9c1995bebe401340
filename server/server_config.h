#pragma once
// The server's settings, from its command line (`switchback-server --help` lists them) and a
// config file (JSON: each flag a key without its dashes; the command line wins).
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace sb::server {

// The largest body a replay of `frames` frames can need: every frame with an input, both data
// files at their cap, in base64, and room for the rest of the JSON.
constexpr size_t BodyBytesFor(uint32_t frames) {
  return (size_t{frames} * 17 + 2 * 65'536 + 4096 * 12 + 4096) / 3 * 4 + 8192;
}

struct ServerConfig {
  std::string host = "127.0.0.1";
  int port = 8080;  // 0: any free port
  std::filesystem::path sqliteFile = "switchback-runs.sqlite";
  std::optional<std::string> postgres;  // a libpq connection string; the SQLite file is then unused
  // From the config file only: a password on the command line is in every user's process list.
  // Empty: libpq's own sources (the connection string, PGPASSWORD, PGPASSFILE).
  std::string postgresPassword;
  std::filesystem::path replayer;       // switchback-replayer; by default beside the server's own
  uint32_t maxFrames = 216'000;  // an hour of play at 60 frames a second
  size_t maxBodyBytes = BodyBytesFor(216'000);
  double verifySeconds = 10;
  size_t runsPerReplayer = 1000;
  size_t workers = 4;
  size_t queueCapacity = 50'000;  // submissions waiting in the store; more are turned away with 503
  double pollSeconds = 0.5;        // how often idle workers look for work other servers queued
  size_t httpThreads = 8;
  // A request's head must arrive within headSeconds of its first byte and its body within
  // bodySeconds more (a long replay over a slow uplink); a kept-alive connection may wait
  // idleSeconds for its next request. Past these the connection is closed.
  double headSeconds = 5, bodySeconds = 30, idleSeconds = 5;
  double minBodyBytesPerSecond = 4096;  // a body slower than this (past its first 2 s) is cut off
  size_t maxBufferedBytes = size_t{256} << 20;  // request bodies held at once, in all
  size_t addressBufferedBytes = 0;  // of them, from one address (0: twice maxBodyBytes)
  size_t connectionsPerAddress = 32;
  size_t connectionsPerNetwork = 256;  // from one IPv4 /24 or IPv6 /64
  size_t maxConnections = 4096;
  double submitPerSecond = 1, submitBurst = 10;  // per client address
  double readPerSecond = 50, readBurst = 100;
  // Submission bytes taken in a day: from one client (an IPv4 address or IPv6 /64; many players
  // may share one), and signed by one key (a day of non-stop play is well under it). 0: no limit.
  double addressBytesPerDay = double(uint64_t{1} << 30), keyBytesPerDay = double(uint64_t{256} << 20);
  uint64_t diskReserveBytes = uint64_t{64} << 20;  // SQLite: below this free the store takes no writes
  size_t maxNameChars = 32;
  int maxTop = 100;
  // Web pages (scheme://host[:port]) whose scripts may call the API: a page served from another
  // origin than the server's. None by default: browsers then keep every other page's scripts out.
  std::vector<std::string> allowOrigins;
  // Reverse proxies (ADDR or ADDR/PREFIX) whose X-Forwarded-For names the client; none by default.
  std::vector<std::string> trustedProxies;
  // Where /metrics is served instead of beside the API (a port only the monitoring reaches); -1: beside it.
  std::string metricsHost;
  int metricsPort = -1;
};

struct ConfigParse {
  std::optional<ServerConfig> config;
  std::string error;
  bool help = false;
  std::vector<std::string> warnings;  // said once at start: the server runs all the same
};

ConfigParse ParseServerConfig(const std::vector<std::string>& args);
const char* ServerUsage();

}  // namespace sb::server
