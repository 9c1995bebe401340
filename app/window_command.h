#pragma once
// `switchback [--screenshot FILE --frames N] [--autoplay] [--seed S] [--size WxH] [--data-dir DIR]`
#include <string>
#include <vector>

namespace sb {

int RunWindowCommand(const std::vector<std::string>& args);

}  // namespace sb
