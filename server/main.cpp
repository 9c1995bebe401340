// switchback-server: a leaderboard that ranks only runs it has played again itself.
#include <signal.h>
#include <systemd/sd-daemon.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "server/leaderboard_server.h"
#include "server/postgres_run_store.h"
#include "server/review_command.h"
#include "server/sqlite_run_store.h"

namespace {

// Set by the signal handler and read by main's wait loop. A plain store to a volatile sig_atomic_t
// is among the few things a handler may do, so the shutdown itself runs in main after pause
// returns.
volatile sig_atomic_t stopRequested = 0;
void RequestStop(int) { stopRequested = 1; }

// Finds name next to the running executable, whatever the working directory: a server at
// /opt/sb/switchback-server yields /opt/sb/switchback-replayer. When the link cannot be read, the
// bare name is left, relative to the working directory.
std::filesystem::path BesideMe(const char* name) {
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path(name) : self.parent_path() / name;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace sb::server;
  // Taken before the server's options are parsed: the command gets just the words after "review",
  // and its result is the exit status.
  if (argc >= 2 && std::string_view(argv[1]) == "review") return RunReviewCommand({argv + 2, argv + argc});
  if (argc == 2 && std::string_view(argv[1]) == "--version") {
    std::printf("switchback-server %s\n", SWITCHBACK_VERSION);
    return 0;
  }
  ConfigParse parse = ParseServerConfig({argv + 1, argv + argc});
  if (parse.help) {
    std::printf("%s", ServerUsage());
    return 0;
  }
  if (!parse.config) {
    std::fprintf(stderr, "switchback-server: %s (see --help)\n", parse.error.c_str());
    return 2;
  }
  for (const std::string& warning : parse.warnings) std::fprintf(stderr, "switchback-server: warning: %s\n", warning.c_str());
  ServerConfig config = *parse.config;
  if (config.replayer.empty()) config.replayer = BesideMe("switchback-replayer");
  if (access(config.replayer.c_str(), X_OK) != 0) {
    std::fprintf(stderr, "switchback-server: the replayer %s cannot be run (see --replayer)\n",
                 config.replayer.c_str());
    return 1;
  }
  // Every open connection is a descriptor: the default soft limit (often 1024) is below the cap.
  rlimit files{};
  // A process may raise its soft limit up to the hard one without privilege. A failure is ignored,
  // and the server runs on with the old limit.
  if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
  }
  std::unique_ptr<RunStore> store;
  if (config.postgres)
    store = std::make_unique<PostgresRunStore>(*config.postgres, config.postgresPassword);
  else
    store = std::make_unique<SqliteRunStore>(config.sqliteFile, config.diskReserveBytes);
  if (!store->Migrate()) {
    std::fprintf(stderr, "switchback-server: the store is not usable: %s\n", store->error().c_str());
    return 1;
  }
  auto start = std::chrono::steady_clock::now();
  // Seconds since startup from a clock that wall-time changes do not move; 1500 ms reads as 1.5.
  LeaderboardServer server(config, *store, [start] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  });
  if (!server.Start()) {
    std::fprintf(stderr, "switchback-server: %s\n", server.error().c_str());
    return 1;
  }
  std::printf("switchback-server: listening on http://%s:%d (%s)\n", config.host.c_str(), server.port(),
              config.postgres ? "PostgreSQL" : config.sqliteFile.c_str());
  if (server.metricsPort())
    std::printf("switchback-server: metrics on http://%s:%d/metrics\n", config.metricsHost.c_str(), server.metricsPort());
  // Stdout to a pipe or file is fully buffered, so without this the lines above could stay unseen
  // while main waits in pause.
  std::fflush(stdout);
  signal(SIGINT, RequestStop);
  signal(SIGTERM, RequestStop);
  // Under systemd (Type=notify) the service counts as started only now, once it listens and its
  // store answered; elsewhere NOTIFY_SOCKET is unset and this does nothing.
  sd_notifyf(0, "READY=1\nSTATUS=listening on port %d", server.port());
  while (!stopRequested) pause();
  // Sent before Stop, so that systemd knows of the shutdown while it is still under way.
  sd_notify(0, "STOPPING=1");
  server.Stop();
  return 0;
}
