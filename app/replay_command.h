#pragma once
// `switchback replay FILE [--window]`: plays a recorded run again, headless (prints a JSON summary)
// or in the window at the pace it was recorded. FILE "-" reads standard input.
#include <string>
#include <vector>

namespace sb {

int RunReplayCommand(const std::vector<std::string>& args);

}  // namespace sb
