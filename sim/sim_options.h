#pragma once
// The simulator's command line.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math.h"

namespace sb {

// Who taps under --autoplay: the perfect bot never misses; the human one reacts late now and then
// and sometimes not at all, so its runs end.
enum class BotKind { Perfect, Human };

// One scripted tap: at the centre (a key tap), or a press and release at a point in window pixels.
struct ScriptedTap {
  std::optional<Vec2> at;
  bool operator==(const ScriptedTap&) const = default;
};

// The window's size when nobody says otherwise; the simulator's screen is the same, so a taps file
// of window pixels means the same in both.
inline constexpr int kDefaultWindowWidth = 540;
inline constexpr int kDefaultWindowHeight = 960;

struct SimOptions {
  bool help = false;
  int width = kDefaultWindowWidth, height = kDefaultWindowHeight;  // the screen, in window pixels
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
  BotKind bot = BotKind::Perfect;
  // The human bot's own draws (the game's generator is left alone); unset, the game's seed, so
  // each seed of a batch is played by another player.
  std::optional<uint32_t> botSeed;
  std::optional<std::string> tapsFile;
  bool untilDead = false;
  bool retry = false;
  int64_t retries = 0;  // with retry: stop a second after the scene of this retry loads; 0: no limit
  std::optional<std::string> traceFile;
  std::optional<std::string> recordFile;  // the replay of the last run that ended (or of the run so far)
  bool rules = false;  // the summary says whether that replay keeps to the leaderboard server's rules
  // --signed: played as the data folder's installation, its runs keyed to its signing key as the
  // window's are. The program fills playerKey (the public key) before it makes the simulator.
  bool signedRun = false;
  std::string playerKey;
  int64_t statsEvery = 0;  // frames between lines of memory and scene counts on stderr; 0: none
  std::map<int64_t, ScriptedTap> taps;  // filled from tapsFile, by frame
  std::optional<std::string> ads;  // how the simulated advert networks fill and end their shows
  std::optional<int> runs;  // a batch of games to their end, seeds from --seed (default 1) on
  int jobs = 1;             // threads a batch plays on
};

struct SimParse {
  std::optional<SimOptions> options;
  std::string error;  // names the flag or the line at fault
};

// Arguments after "sim".
SimParse ParseSimOptions(const std::vector<std::string>& args);
// The simulator's options, one a line, for --help.
const char* SimOptionsHelp();

// Script files are read whole, up to this size.
inline constexpr size_t kMaxScriptBytes = size_t{16} << 20;
// One tap a line: "FRAME" (a tap at the centre) or "FRAME X Y" (a click at that window pixel);
// blank lines and lines starting with # are skipped.
bool ReadTaps(const std::string& path, std::map<int64_t, ScriptedTap>& out, std::string& error);
// One frame time in seconds (0 < dt <= 1) per line; blank lines and lines starting with # are skipped.
bool ReadFrameTimes(const std::string& path, std::vector<double>& out, std::string& error);
// The same, from a script's text; path only names it in the error.
bool ParseTaps(std::string_view text, const std::string& path, std::map<int64_t, ScriptedTap>& out, std::string& error);
bool ParseFrameTimes(std::string_view text, const std::string& path, std::vector<double>& out, std::string& error);
// Seconds since the epoch for a local YYYY-MM-DDTHH:MM:SS, or nothing if it is not one.
std::optional<int64_t> ParseLocalClock(const std::string& text);
// WIDTHxHEIGHT within 64..8192 each, as --size takes it.
bool ParseWindowSize(const std::string& text, int& width, int& height);
// A taps file with no window pixel in it is taps on the path: the game presses Play first.
bool TapsPressPlay(const std::map<int64_t, ScriptedTap>& taps);
// Parses the value of --bot: "perfect" or "human".
std::optional<BotKind> ParseBotKind(const std::string& text);

}  // namespace sb
