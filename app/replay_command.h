#pragma once
// `switchback replay FILE [--window | --screenshot PNG]`: plays a recorded run again, headless
// (prints a JSON summary), in the window at the pace it was recorded, or in a hidden window at
// full speed saving the last frame. FILE "-" reads standard input.
#include <string>
#include <vector>

namespace sb {

int RunReplayCommand(const std::vector<std::string>& args);

}  // namespace sb
