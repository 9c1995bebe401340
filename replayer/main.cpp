// switchback-replayer: re-plays the runs a leaderboard server hands it on standard input, one
// answer line each on standard output, until the input ends. Headless, with no display stack.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/assets.h"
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

#if defined(__SANITIZE_ADDRESS__)
// The leak check at exit stops the world from a process it clones and reads /proc: the lockdown
// allows neither. The same code is leak-checked in the test programs.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
#endif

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
  if (!sb::ProcessLockdown::LoadWhatARePlayNeeds()) {
    std::fprintf(stderr, "switchback-replayer: cannot read the assets in %s\n", sb::Assets::Root().c_str());
    return 1;
  }
  // Buffers of our own: the C library would otherwise ask the kernel about each stream at its first use.
  static char input[1 << 16], output[1 << 12];
  std::setvbuf(stdin, input, _IOFBF, sizeof input);
  std::setvbuf(stdout, output, _IOFBF, sizeof output);
  if (!sb::ProcessLockdown::Enter()) {
    std::perror("switchback-replayer: cannot lock itself down");
    return 1;
  }
  // What a hostile file makes the game log is no one's business: the answer says what counts.
  sb::Log::SetSink([](sb::LogLevel, std::string_view) {});
  return sb::ReplayService::Serve(stdin, stdout);
}
