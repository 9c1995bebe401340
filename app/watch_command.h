#pragma once
// `switchback watch RANK|ID [--server URL] [--board review] [--headless | --screenshot PNG]`: fetches
// a ranked run from the leaderboard server (by its place on the board, or by its id) and plays it
// in the window at the pace it was played, with its player's name and the score as it counts up;
// headless it prints the re-play's summary instead. A run of another build says so and is not played.
#include <string>
#include <vector>

namespace sb {

int RunWatchCommand(const std::vector<std::string>& args);

}  // namespace sb
