#pragma once
// The simulator's command line.
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace sb {

struct SimOptions {
  std::optional<int32_t> seed;
  std::optional<std::string> clock;  // YYYY-MM-DDTHH:MM:SS, local time
  std::optional<int64_t> frames;
  double dt = 1.0 / 60.0;
  // Scripted frame times, one a frame in order; after the last, dt again.
  std::vector<double> frameTimes;
  std::optional<std::string> dtFile;
  std::optional<std::string> dataDir;
  std::optional<std::string> cacheDir;
  bool play = false;
  bool autoplay = false;
  std::optional<std::string> tapsFile;
  bool untilDead = false;
  bool retry = false;
  std::optional<std::string> traceFile;
  std::optional<std::string> recordFile;  // the replay of the last run that ended (or of the run so far)
  std::set<int64_t> tapFrames;  // filled from tapsFile
};

struct SimParse {
  std::optional<SimOptions> options;
  std::string error;  // names the flag or the line at fault
};

// Arguments after "sim".
SimParse ParseSimOptions(const std::vector<std::string>& args);
// One frame number per line; blank lines and lines starting with # are skipped.
bool ReadTapFrames(const std::string& path, std::set<int64_t>& out, std::string& error);
// One frame time in seconds (0 < dt <= 1) per line; blank lines and lines starting with # are skipped.
bool ReadFrameTimes(const std::string& path, std::vector<double>& out, std::string& error);
// Seconds since the epoch for a local YYYY-MM-DDTHH:MM:SS, or nothing if it is not one.
std::optional<int64_t> ParseLocalClock(const std::string& text);

}  // namespace sb
