#pragma once
// The server's settings, from its command line (`switchback-server --help` lists them).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace sb::server {

struct ServerConfig {
  std::string host = "127.0.0.1";
  int port = 8080;  // 0: any free port
  std::filesystem::path sqliteFile = "switchback-runs.sqlite";
  std::optional<std::string> postgres;  // a libpq connection string; the SQLite file is then unused
  std::filesystem::path replayer;       // the game binary; by default beside the server's own
  size_t maxBodyBytes = 1u << 20;
  uint32_t maxFrames = 216'000;  // an hour of play at 60 frames a second
  double verifySeconds = 10;
  size_t workers = 4;
  size_t queueCapacity = 256;
  size_t httpThreads = 8;
  size_t statusCapacity = 10'000;
  double submitPerSecond = 1, submitBurst = 10;  // per client address
  double readPerSecond = 50, readBurst = 100;
  size_t maxNameBytes = 64;
  int maxTop = 100;
};

struct ConfigParse {
  std::optional<ServerConfig> config;
  std::string error;
  bool help = false;
};

ConfigParse ParseServerConfig(const std::vector<std::string>& args);
const char* ServerUsage();

}  // namespace sb::server
