#pragma once
// `switchback submit FILE [--server URL] [--name NAME] [--data-dir DIR]`: sends a replay file to a
// leaderboard server as the game sends its runs (signed with that data folder's key, under the
// name the game would use) and prints the server's answer as one JSON line.
#include <string>
#include <vector>

namespace sb {

int RunSubmitCommand(const std::vector<std::string>& args);

}  // namespace sb
