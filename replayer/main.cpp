// switchback-replayer: re-plays the runs a leaderboard server hands it on standard input, one
// answer line each on standard output, until the input ends. Headless, with no display stack.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/log.h"
#include "replayer/process_lockdown.h"
#include "replayer/replay_service.h"

namespace {

const char* kUsage =
    "Usage: switchback-replayer      re-play runs from standard input: each is its length in bytes\n"
    "                                and a newline, then the replay file; each answer is one JSON line\n"
    "                                (the summary, or {\"refused\": WHY})\n"
    "       switchback-replayer --version\n";

}  // namespace

int main(int argc, char** argv) {
  std::string arg = argc > 1 ? argv[1] : "";
  if (arg == "--help" || arg == "-h") {
    std::printf("%s", kUsage);
    return 0;
  }
  if (arg == "--version") {
    std::printf("switchback-replayer %s\n", SWITCHBACK_VERSION);
    return 0;
  }
  if (argc > 1) {
    std::fprintf(stderr, "switchback-replayer: unknown argument \"%s\"\n%s", arg.c_str(), kUsage);
    return 2;
  }
  if (!sb::ForbidNewProcesses()) {
    std::perror("switchback-replayer: cannot forbid new processes");
    return 1;
  }
  // What a hostile file makes the game log is no one's business: the answer says what counts.
  sb::Log::SetSink([](sb::LogLevel, std::string_view) {});
  return sb::ReplayService::Serve(stdin, stdout);
}
