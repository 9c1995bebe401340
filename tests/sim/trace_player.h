#pragma once
// The recorded traces' runs and how each frame of one is written down: the same seed, clock, frame
// times and taps must give the same frames to the last bit in every build (the desktop's, which
// the server re-plays with, and the browser's). Each line is one frame: its number, the score, the
// run's diamonds and a digest of the exact bits of everything that moves.
#include <filesystem>
#include <string>
#include <vector>

namespace sb::test {

struct TraceCase {
  const char* name;
  // The path's first tile after the start platform: "LeftTile" or "TopTile".
  const char* firstTile;
  std::vector<std::string> args;
};

struct PlayedTrace {
  std::vector<std::string> lines;
  std::string firstTile;
  std::string error;  // the options did not parse
};

// Every recorded trace; traceDir holds the frame-time files some of them read.
std::vector<TraceCase> TraceCases(const std::filesystem::path& traceDir);

// Plays the case with a fresh data folder at dataDir, in the World current on this thread.
PlayedTrace PlayTrace(const TraceCase& c, const std::filesystem::path& dataDir);

}  // namespace sb::test
