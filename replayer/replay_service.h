#pragma once
// The replayer's side of its conversation with a leaderboard server, over two pipes. A request is
// the replay file's length in bytes as a decimal number and a newline, then the file; the answer is
// one JSON line: the re-play's summary, or {"refused": WHY} for a file that cannot be played. Each
// run is played in a World of its own, so one process serves run after run.
#include <cstdio>
#include <string>
#include <string_view>

namespace sb {

class ReplayService {
 public:
  // Serves requests until the input ends (0) or cannot be understood (1: the server starts another).
  static int Serve(std::FILE* in, std::FILE* out);
  // The answer to one replay file.
  static std::string Answer(std::string_view replay);
};

}  // namespace sb
