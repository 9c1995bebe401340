#pragma once
// Plays a submitted replay again in a child process of our own binary (`switchback replay -`):
// the game keeps its state in process-wide statics, so one process runs one simulation; a child
// also gives each replay a hard time limit and keeps a hostile file's crash out of the server.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace sb::server {

struct Verdict {
  bool played = false;
  int32_t score = 0;
  uint32_t diamonds = 0;
  uint32_t frames = 0;
  bool matchesRecording = false;
  bool ended = false;  // the ball fell: the run is whole
  std::string reason;  // why it was not played
};

class ReplayVerifier {
 public:
  ReplayVerifier(std::filesystem::path replayer, double timeLimitSeconds);
  Verdict Verify(std::string_view replay) const;
  const std::filesystem::path& replayer() const { return replayer_; }

 private:
  std::filesystem::path replayer_;
  double timeLimit_;
};

}  // namespace sb::server
