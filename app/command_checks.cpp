/*
 * Turns what a command was given into something usable or one line of complaint. The path checks
 * return nothing when all is well, while the server lookup returns the endpoint and writes its
 * complaint to why. The two failure printers put such text in a shared frame, with exit status 1
 * for failed work and 2 for wrong arguments.
 */
#include "app/command_checks.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "engine/assets.h"
#include "engine/settings.h"

namespace sb {

std::optional<std::string> FolderArgumentProblem(const std::vector<std::string>& args, bool mayMake) {
  namespace fs = std::filesystem;
  for (size_t i = 0; i + 1 < args.size(); ++i) {
    if (args[i] != "--data-dir" && args[i] != "--cache-dir") continue;
    const fs::path folder = args[i + 1];
    if (folder.empty() || IsFlag(args[i + 1])) continue;  // the command's own parser names that one
    std::error_code ec;
    if (fs::exists(folder, ec) && !fs::is_directory(folder, ec)) return args[i] + " " + folder.string() + " is not a folder";
    if (!mayMake && !fs::exists(folder, ec)) return args[i] + " " + folder.string() + " does not exist";
    // create_directories also answers false for a folder that is already there, so existence is
    // tested first; without that a good folder would be reported as a failure.
    if (!fs::exists(folder, ec) && !fs::create_directories(folder, ec))
      return args[i] + " " + folder.string() + " cannot be made (" + ec.message() + ")";
  }
  return std::nullopt;
}

std::optional<std::string> OutputFileProblem(const std::string& file) {
  namespace fs = std::filesystem;
  fs::path folder = fs::path(file).parent_path();
  std::error_code ec;
  // A bare name such as shot.png has an empty parent path, meaning the current folder.
  if (folder.empty() || fs::is_directory(folder, ec)) return std::nullopt;
  return "the folder " + folder.string() + " of " + file + " does not exist";
}

std::optional<RunPoster::Endpoint> LeaderboardEndpoint(std::string url, std::string& why) {
  if (url.empty()) {
    // As the window reads them: the build's settings, then the user's file over them.
    Settings::Load(Assets::Path("settings.json"));
    Settings::LoadUserFile();
    url = Settings::Get("leaderboardServer");
  }
  std::optional<RunPoster::Endpoint> at = RunPoster::ParseUrl(url);
  // A url still empty here means that neither the caller nor the settings named a server.
  if (!at) why = url.empty() ? "no server: give --server http://host:port" : "\"" + url + "\" is not an http:// or https://host:port address";
  return at;
}

int CommandFail::operator()(const std::string& why) const {
  // A string_view need not end in a zero byte, so its length goes along as the int that %.*s
  // takes.
  std::fprintf(stderr, "switchback %.*s: %s\n", static_cast<int>(command.size()), command.data(), why.c_str());
  return 1;
}

int CommandUsageError(std::string_view command, const std::string& why) {
  const int n = static_cast<int>(command.size());
  std::fprintf(stderr, "switchback %.*s: %s (see switchback %.*s --help)\n", n, command.data(), why.c_str(), n,
               command.data());
  return 2;
}

}  // namespace sb
