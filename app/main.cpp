// switchback: plays in a window, or runs headless with "switchback sim".
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "app/catalogue_command.h"
#include "app/command_checks.h"
#include "app/replay_command.h"
#include "app/services_command.h"
#include "app/key_command.h"
#include "app/submit_command.h"
#include "app/watch_command.h"
#include "app/window_command.h"
#include "sim/sim_batch.h"
#include "sim/simulator.h"
#include "engine/data_folders.h"
#include "engine/world.h"
#include "signing/signing_key.h"

namespace {

// The text is itself the printf format and has no arguments, so a percent sign added to it must be
// written twice.
void PrintUsage() {
  std::printf(
      "Usage: switchback [options]            play in a window\n"
      "       switchback --screenshot FILE --frames N [--autoplay | --bot KIND | --taps FILE] [--seed S]\n"
      "                  [--clock T] [--size WxH] [--data-dir DIR] [--ads MODE]\n"
      "                                       run N frames (1/60 s each) and save the last as a PNG\n"
      "       switchback sim [options]        run headless, print a JSON summary\n"
      "       switchback replay FILE [--window | --screenshot PNG]\n"
      "                                       play a recorded run again (FILE - reads stdin), headless\n"
      "                                       with a JSON summary, in the window at its own pace, or\n"
      "                                       hidden at full speed saving the last frame\n"
      "       switchback --autoplay | --bot KIND [--seed S] ...\n"
      "                                       the bot plays in the window, run after run (a demo)\n"
      "       switchback analytics [--data-dir DIR]      counts of the analytics events recorded\n"
      "       switchback notifications [--data-dir DIR]  the pending reminder notifications\n"
      "       switchback catalogue ...        write the ball catalogue (switchback catalogue --help)\n"
      "       switchback submit FILE [--server URL] [--name NAME] [--data-dir DIR]\n"
      "                                       send a replay to a leaderboard server as the game does\n"
      "       switchback key export|import FILE [--data-dir DIR]\n"
      "                                       back up the signing key (your leaderboard name), or bring it back\n"
      "       switchback watch RANK|ID [--server URL] [--board review] [--headless | --screenshot PNG]\n"
      "                                       play a ranked run from the server in the window\n");
}

void PrintHelp() {
  PrintUsage();
  std::printf(
      "\nSimulator options (--seed, --clock, --size and --bot also work in the window, --taps with --screenshot):\n%s\n"
      "  --version         print the version and exit\n",
      sb::SimOptionsHelp());
}

// Runs the simulator on the arguments after "sim" and answers the exit status: 2 for options that
// do not parse, 0 for help, 1 when a signed run gets no player key, else what the run itself
// returns. The summary goes to stdout and complaints go to stderr.
int RunSim(const std::vector<std::string>& args) {
  sb::SimParse parse = sb::ParseSimOptions(args);
  if (!parse.options) {
    std::fprintf(stderr, "switchback sim: %s\n", parse.error.c_str());
    return 2;
  }
  if (parse.options->help) {
    std::printf("Usage: switchback sim [options]\n\n%s", sb::SimOptionsHelp());
    return 0;
  }
  // The folders are configured before the key is asked for, since the key is looked up in
  // DataFolders::Data(). It is stored in the options here, ahead of the branch below, so that a
  // batch and a single run both receive it.
  if (parse.options->signedRun) {
    sb::DataFolders::Configure(parse.options->dataDir, parse.options->cacheDir);
    parse.options->playerKey = sb::SigningKey::PlayerKey(sb::DataFolders::Data());
    if (parse.options->playerKey.empty()) return 1;  // the log said why
  }
  if (parse.options->runs) return sb::SimBatch(*parse.options).Run(stdout);
  sb::Simulator sim(*parse.options);
  return sim.Run(stdout);
}

// The command a first argument names ("" for the window), and whether it takes a data folder.
std::string CommandOf(const std::vector<std::string>& args) {
  // A bare `switchback` has no args[0] to compare.
  if (args.empty()) return "";
  for (const char* command : {"sim", "analytics", "notifications", "replay", "catalogue", "submit", "watch"})
    if (args[0] == command) return command;
  return "";
}

}  // namespace

// Answers --help and --version first, then checks the folder arguments, then hands over to one
// command, whose return value is the exit status. The order matters: the folder check may create a
// folder, so it must not run for a call that just prints text.
int main(int argc, char** argv) {
  // The program's one game; a command that plays several (a batch) gives each its own.
  sb::World world;
  // Declared after world and so destroyed before it: the scope never outlives the game it refers
  // to. Both last until the command below has returned.
  sb::WorldScope playing(world);
  std::vector<std::string> args(argv + 1, argv + argc);
  // Looks at the first argument alone, so `switchback sim --help` passes by here and reaches the
  // simulator's own help.
  if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
    PrintHelp();
    return 0;
  }
  if (!args.empty() && args[0] == "--version") {
    std::printf("switchback %s\n", SWITCHBACK_VERSION);
    return 0;
  }
  std::string command = CommandOf(args);
  // Help is looked for anywhere in the line, since `sim --data-dir new --help` must print its text
  // without making the folder new.
  bool helpAsked = std::find(args.begin(), args.end(), "--help") != args.end() ||
                   std::find(args.begin(), args.end(), "-h") != args.end();
  // The replay and watch parsers know no folder flag and refuse one as an unknown argument;
  // checking it here first could make a folder for a command that then refuses to run.
  if (!helpAsked && command != "replay" && command != "catalogue" && command != "watch") {
    // A command that only reads a data folder (or signs with its key) must not make an empty one.
    bool reads = command == "analytics" || command == "notifications" || command == "submit";
    // With a folder that is missing, `sim --data-dir new` makes it, while `analytics --data-dir
    // new` stops here with "does not exist" and exit status 1.
    if (std::optional<std::string> problem = sb::FolderArgumentProblem(args, !reads)) {
      std::fprintf(stderr, "switchback%s%s: %s\n", command.empty() ? "" : " ", command.c_str(), problem->c_str());
      return 1;
    }
  }
  // Each command gets the arguments without its own name, so its parser starts at the first real
  // one.
  if (!args.empty() && args[0] == "sim") return RunSim({args.begin() + 1, args.end()});
  if (!args.empty() && args[0] == "analytics") return sb::RunAnalyticsCommand({args.begin() + 1, args.end()});
  if (!args.empty() && args[0] == "notifications") return sb::RunNotificationsCommand({args.begin() + 1, args.end()});
  if (!args.empty() && args[0] == "replay") return sb::RunReplayCommand({args.begin() + 1, args.end()});
  if (!args.empty() && args[0] == "submit") return sb::RunSubmitCommand({args.begin() + 1, args.end()});
  if (!args.empty() && args[0] == "key") return sb::RunKeyCommand({args.begin() + 1, args.end()});
  if (!args.empty() && args[0] == "watch") return sb::RunWatchCommand({args.begin() + 1, args.end()});
  if (!args.empty() && args[0] == "catalogue") return sb::RunCatalogueCommand({args.begin() + 1, args.end()});
  // The window takes the list whole, because its first argument is already an option or there is
  // none. A first word that matched no command above also ends up here, for the window's own
  // handling.
  return sb::RunWindowCommand(args);
}
