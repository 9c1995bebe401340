#pragma once
// Checks every command makes of the paths it is given, before anything is played or written, and
// the frame each command's arguments, usage and failures share.
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sdk/services/run_poster.h"

namespace sb {

// The problem with a --data-dir or --cache-dir among the arguments, in one line, or nothing: a
// file in its place, or a folder that cannot be made (or, unless mayMake, one that is missing).
// The game never pretends to save there.
std::optional<std::string> FolderArgumentProblem(const std::vector<std::string>& args, bool mayMake = true);

// The problem with a picture file to be written, or nothing: its folder must exist already.
std::optional<std::string> OutputFileProblem(const std::string& file);

// A flag's value must not be the next flag: `--screenshot --frames 5` lacks the file name.
// (A negative number, as --seed -5 takes, is a value.)
inline bool IsFlag(const std::string& arg) { return arg.size() > 2 && arg.rfind("--", 0) == 0; }

// The leaderboard server a command talks to: --server's URL, or (empty) the settings' as the
// window reads them. Nothing, with why, when it is not an http://host:port address.
std::optional<RunPoster::Endpoint> LeaderboardEndpoint(std::string url, std::string& why);

// How a command says it failed once its arguments were good: "switchback NAME: why" on stderr,
// and exit status 1.
struct CommandFail {
  std::string_view command;
  int operator()(const std::string& why) const;
};

// Arguments a command cannot take: "switchback NAME: why (see switchback NAME --help)" on
// stderr, and exit status 2.
int CommandUsageError(std::string_view command, const std::string& why);

// A command's frame: its arguments parsed into Options (which has a `help` flag), or nothing and
// why; its usage printed on --help; else what run(options, fail) returns.
template <class Options, class Run>
int RunCommand(std::string_view command, const char* usage, const std::vector<std::string>& args,
               std::optional<Options> (*parse)(const std::vector<std::string>&, std::string&), Run run) {
  std::string error;
  std::optional<Options> options = parse(args, error);
  if (!options) return CommandUsageError(command, error);
  if (options->help) {
    std::printf("%s", usage);
    return 0;
  }
  return run(*options, CommandFail{command});
}

}  // namespace sb
