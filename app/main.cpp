// switchback: plays in a window, or runs headless with "switchback sim".
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/catalogue_command.h"
#include "app/replay_command.h"
#include "app/window_command.h"
#include "sim/simulator.h"

namespace {

void PrintHelp() {
  std::printf(
      "Usage: switchback [options]            play in a window\n"
      "       switchback --screenshot FILE --frames N [--autoplay | --taps FILE] [--seed S] [--size WxH]\n"
      "                  [--data-dir DIR]\n"
      "                                       run N frames (1/60 s each) and save the last as a PNG\n"
      "       switchback sim [options]        run headless, print a JSON summary\n"
      "       switchback replay FILE [--window | --screenshot PNG]\n"
      "                                       play a recorded run again (FILE - reads stdin), headless\n"
      "                                       with a JSON summary, in the window at its own pace, or\n"
      "                                       hidden at full speed saving the last frame\n"
      "\n"
      "Simulator options:\n"
      "  --seed N          random seed before the scene wakes\n"
      "  --clock T         local wall clock at start, YYYY-MM-DDTHH:MM:SS\n"
      "  --frames N        frames to run (default 600; with --until-dead, until the run ends)\n"
      "  --dt SECONDS      fixed frame time (default 1/60)\n"
      "  --dt-file FILE    frame times, one per line, for the first frames (then --dt)\n"
      "  --data-dir DIR    where the save file and preferences live\n"
      "  --cache-dir DIR   the temporary cache folder (screenshots for sharing)\n"
      "  --play            press the play button on the first frame\n"
      "  --autoplay        press play and let the bot tap\n"
      "  --taps FILE       tap on the frame numbers listed in FILE, one per line\n"
      "  --until-dead      stop when the run ends\n"
      "  --retry           retry after each death\n"
      "  --trace FILE      write one JSON object per frame\n"
      "  --record FILE     write the replay of the last run that ended (or of the run so far)\n"
      "\n"
      "  --help, --version\n");
}

int RunSim(const std::vector<std::string>& args) {
  sb::SimParse parse = sb::ParseSimOptions(args);
  if (!parse.options) {
    std::fprintf(stderr, "switchback sim: %s\n", parse.error.c_str());
    return 2;
  }
  sb::Simulator sim(*parse.options);
  return sim.Run(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
    PrintHelp();
    return 0;
  }
  if (!args.empty() && args[0] == "--version") {
    std::printf("switchback %s\n", SWITCHBACK_VERSION);
    return 0;
  }
  if (!args.empty() && args[0] == "sim") return RunSim({args.begin() + 1, args.end()});
  if (!args.empty() && args[0] == "replay") return sb::RunReplayCommand({args.begin() + 1, args.end()});
  if (!args.empty() && args[0] == "catalogue") return sb::RunCatalogueCommand({args.begin() + 1, args.end()});
  return sb::RunWindowCommand(args);
}
