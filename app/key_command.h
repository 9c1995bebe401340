#pragma once
// `switchback key export FILE [--data-dir DIR]` and `switchback key import FILE [--data-dir DIR]`:
// the data folder's signing key written to an owner-only file, and brought back from one, so a new
// machine (or a new data folder) signs as the old one did and keeps the player's name on the
// leaderboard.
#include <string>
#include <vector>

namespace sb {

int RunKeyCommand(const std::vector<std::string>& args);

}  // namespace sb
