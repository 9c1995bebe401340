/*
 * Turns the simulator's command line, and the script files it names, into one SimOptions or one
 * error message. ParseSimOptions walks the arguments once and checks each value as it meets it.
 * Rules between flags wait until the walk is over, and the script files are opened last, so a bad
 * combination is reported before any of them is read. Both script formats go through one line
 * walker, which hands each trimmed line to the format's own parser. Nothing is kept between calls:
 * the first problem found ends the parse.
 */
#include "sim/sim_options.h"

#include "sdk/ads/ad_inventory.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <ctime>
#include <string_view>
#include <type_traits>

#include "engine/file_system.h"
#include "engine/number_text.h"
#include "engine/math.h"

namespace sb {

namespace {

// Succeeds for an integer only when the whole text is the number. Leading spaces and a plus sign
// are refused, and so is a minus sign when T is unsigned.
template <class T>
bool ParseNumber(const std::string& text, T& out) {
  // Chosen at compile time: the branches not taken are discarded, so out only has to fit the call
  // for its own type.
  if constexpr (std::is_same_v<T, float>) {
    return text::ParseFloat(text, out);
  } else if constexpr (std::is_floating_point_v<T>) {
    return text::ParseDouble(text, out);
  } else {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    // "12x" stops at the x, so ptr is not end and the answer is false, though out already holds
    // 12. A number too big for T fails through ec and leaves out alone.
    return ec == std::errc() && ptr == end && !text.empty();
  }
}

}  // namespace

// Reads the text as wall time in the machine's own time zone, so the same text can give different
// seconds on machines set to different zones.
std::optional<int64_t> ParseLocalClock(const std::string& text) {
  int y, mo, d, h, mi, s;
  char extra;
  // The full form is 19 characters long. The seventh field, %c, must stay unread:
  // "2024-1-31T08:05:09x" also has 19 characters, but its x makes the count 7 and it is refused.
  if (text.size() != 19 || std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &s, &extra) != 6)
    return std::nullopt;
  // The lower bounds matter because %2d also reads a sign: "-1" in the hour's place arrives as -1.
  // Day 31 passes for every month here; the check after mktime catches the short ones.
  if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 59 || h < 0 || mi < 0 || s < 0)
    return std::nullopt;
  std::tm tm{};
  // tm counts years from 1900 and months from 0, so 2024-03 is stored as 124 and 2.
  tm.tm_year = y - 1900;
  tm.tm_mon = mo - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = mi;
  tm.tm_sec = s;
  // A negative value makes mktime work out for itself whether daylight saving time applies on that
  // date.
  tm.tm_isdst = -1;
  std::time_t t = std::mktime(&tm);
  // mktime rolls a day that does not exist into the next month: 2024-02-30 comes back as March 1,
  // and 1 differs from the 30 asked for, so it is refused.
  if (t == static_cast<std::time_t>(-1) || tm.tm_mday != d) return std::nullopt;
  return static_cast<int64_t>(t);
}

namespace {

// Shorter frames than this are not a frame time but a typo (1e-300 would become 0 as a float).
constexpr double kMinFrameSeconds = 1e-4;

// Both ends are allowed. --dt and each line of --dt-file pass through this same test, so they
// accept the same range.
bool IsFrameTime(double dt) { return std::isfinite(dt) && dt >= kMinFrameSeconds && dt <= 1; }

// Dropping \r lets a file with Windows line ends parse like any other; the newline itself is
// already cut off by the caller.
std::string Trim(std::string_view line) {
  size_t a = line.find_first_not_of(" \t\r");
  if (a == std::string_view::npos) return {};
  size_t b = line.find_last_not_of(" \t\r");
  // Both ends are positions inside the line, hence the + 1: for "  12\r", a is 2 and b is 3,
  // giving two characters.
  return std::string(line.substr(a, b - a + 1));
}

// Walks a script of one value a line (blank lines and # comments skipped); accept turns a trimmed
// line into a value, or answers false, and the error then names the flag, the file and the line.
template <class Accept>
bool ParseScript(const char* flag, const std::string& path, std::string_view text, const char* expected,
                 std::string& error, Accept&& accept) {
  std::string_view rest = text;
  // The number goes up for skipped lines too, so an error names the line an editor shows. A
  // newline at the very end leaves rest empty and adds no extra line.
  for (int number = 1; !rest.empty(); ++number) {
    size_t end = rest.find('\n');
    std::string_view raw = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    std::string line = Trim(raw);
    // A # opens a comment only as the line's first visible character. After a value it is passed
    // on to accept with the rest of the line.
    if (line.empty() || line[0] == '#') continue;
    if (!accept(line)) {
      error = std::string(flag) + ": " + path + " line " + std::to_string(number) + ": expected " + expected +
              ", got \"" + std::string(raw) + "\"";
      // Stops at the first bad line. Whatever accept stored for the lines before it stays with the
      // caller.
      return false;
    }
  }
  return true;
}

// Puts the flag and the path in front of the reason ReadAll gives, so the message shows which
// option named the file.
std::optional<std::string> ReadScript(const char* flag, const std::string& path, std::string& error) {
  std::string problem;
  std::optional<std::string> text = files::ReadAll(path, kMaxScriptBytes, &problem);
  if (!text) error = std::string(flag) + ": " + path + " " + problem;
  return text;
}

// "FRAME" or "FRAME X Y", separated by spaces or tabs.
bool ParseTapLine(const std::string& line, int64_t& frame, ScriptedTap& tap) {
  std::vector<std::string> words;
  // Runs of blanks count as one separator: "12  300 40" gives the words 12, 300 and 40.
  for (size_t at = 0; at < line.size();) {
    size_t a = line.find_first_not_of(" \t", at);
    if (a == std::string::npos) break;
    size_t b = line.find_first_of(" \t", a);
    words.push_back(line.substr(a, b == std::string::npos ? std::string::npos : b - a));
    at = b == std::string::npos ? line.size() : b;
  }
  // Two words are refused, since an X without its Y is no position. Frames count from 1, so 0 is
  // refused as well.
  if ((words.size() != 1 && words.size() != 3) || !ParseNumber(words[0], frame) || frame < 1) return false;
  tap = {};
  if (words.size() == 3) {
    float x, y;
    // Only unusable numbers are turned away here; the position is not compared with the window's
    // size, which this function does not know.
    if (!ParseNumber(words[1], x) || !ParseNumber(words[2], y) || !std::isfinite(x) || !std::isfinite(y) || x < 0 ||
        y < 0)
      return false;
    tap.at = Vec2{x, y};
  }
  return true;
}

}  // namespace

bool ParseTaps(std::string_view text, const std::string& path, std::map<int64_t, ScriptedTap>& out,
               std::string& error) {
  return ParseScript("--taps", path, text, "a frame number (1 or more), then X Y pixels if any", error,
                     [&](const std::string& line) {
                       int64_t frame;
                       ScriptedTap tap;
                       if (!ParseTapLine(line, frame, tap)) return false;
                       // Keyed by frame, so the lines may come in any order, and a frame listed
                       // twice keeps the later line's tap.
                       out[frame] = tap;
                       return true;
                     });
}

bool ParseFrameTimes(std::string_view text, const std::string& path, std::vector<double>& out, std::string& error) {
  return ParseScript("--dt-file", path, text, "seconds between 0.0001 and 1", error, [&](const std::string& line) {
    double dt;
    if (!ParseNumber(line, dt) || !IsFrameTime(dt)) return false;
    // The order of the lines is the order of the frames. Comments and blank lines take up no
    // frame, and values are added after any that out already holds.
    out.push_back(dt);
    return true;
  });
}

bool ReadTaps(const std::string& path, std::map<int64_t, ScriptedTap>& out, std::string& error) {
  std::optional<std::string> text = ReadScript("--taps", path, error);
  // The && keeps a missing text from being parsed, and leaves the error ReadScript wrote as it is.
  return text && ParseTaps(*text, path, out, error);
}

bool ReadFrameTimes(const std::string& path, std::vector<double>& out, std::string& error) {
  std::optional<std::string> text = ReadScript("--dt-file", path, error);
  return text && ParseFrameTimes(*text, path, out, error);
}

// Writes width and height only once both are valid, so a refused text leaves the caller's size
// unchanged.
bool ParseWindowSize(const std::string& text, int& width, int& height) {
  size_t x = text.find('x');
  int w = 0, h = 0;
  // Splits at the first x: "540x960x2" leaves "960x2" for the height, which ParseNumber refuses.
  if (x == std::string::npos || !ParseNumber(text.substr(0, x), w) || !ParseNumber(text.substr(x + 1), h)) return false;
  if (w < 64 || h < 64 || w > 8192 || h > 8192) return false;
  width = w;
  height = h;
  return true;
}

bool TapsPressPlay(const std::map<int64_t, ScriptedTap>& taps) {
  // none_of is true for an empty map, so the empty check is what keeps a script without taps from
  // pressing Play. One tap with a position anywhere also makes the answer false.
  return !taps.empty() && std::none_of(taps.begin(), taps.end(), [](const auto& tap) { return tap.second.at.has_value(); });
}

std::optional<BotKind> ParseBotKind(const std::string& text) {
  if (text == "perfect") return BotKind::Perfect;
  if (text == "human") return BotKind::Human;
  return std::nullopt;
}

// The defaults and ranges are typed out by hand, so a change to a default or a check has to be
// made here too.
const char* SimOptionsHelp() {
  return "  --seed N          random seed before the scene wakes\n"
         "  --clock T         local wall clock at start, YYYY-MM-DDTHH:MM:SS\n"
         "  --frames N        frames to run (default 600; with --until-dead, until the run ends)\n"
         "  --dt SECONDS      fixed frame time (default 1/60; longer than 1/30 counts as 1/30, as in the window)\n"
         "  --dt-file FILE    frame times, one per line, for the first frames (then --dt)\n"
         "  --data-dir DIR    where the save file and preferences live\n"
         "  --cache-dir DIR   the temporary cache folder (screenshots for sharing)\n"
         "  --play            press the play button on the first frame\n"
         "  --autoplay        press play and let the bot tap\n"
         "  --bot KIND        the bot of --autoplay: perfect (default, never misses) or human (reacts\n"
         "                    late now and then, sometimes misses; implies --autoplay)\n"
         "  --bot-seed N      seed of the human bot's own draws (default: --seed, else 1)\n"
         "  --taps FILE       one tap a line: FRAME (a tap) or FRAME X Y (a click at that window pixel,\n"
         "                    from the top left); a file of bare frames presses Play first\n"
         "  --size WxH        the window's size in pixels, which taps are given in (default 540x960)\n"
         "  --until-dead      stop when the run ends\n"
         "  --retry           retry after each death\n"
         "  --retries N       with --retry: stop a second into the N-th retry (before --frames if sooner)\n"
         "  --trace FILE      write one JSON object per frame\n"
         "  --record FILE     write the replay of the last run that ended (or of the run so far)\n"
         "  --rules           check the run's recording against the leaderboard server's rules: the\n"
         "                    summary's \"rules\" is \"pass\" or why the server would refuse it (with\n"
         "                    --runs, the batch's line counts the refused as \"rulesRefused\")\n"
         "  --signed          play as this data folder's installation: its signing key, made there if\n"
         "                    missing, keys the run as the game does (a leaderboard server ranks only\n"
         "                    keyed runs, sent with that key: switchback submit FILE --data-dir DIR)\n"
         "  --ads MODE        the simulated advert networks: ready (adverts load after a second and\n"
         "                    a video plays to its end), never (no advert fills), fail-load, fail-show,\n"
         "                    or skip (every video is skipped); the window takes it too\n"
         "  --runs N          play N games to their end, seeds S, S+1, ... from --seed S (default 1):\n"
         "                    each game's summary in seed order, then the batch's; every game starts\n"
         "                    from the data folder as it was and the batch writes nothing to it\n"
         "  --jobs J          threads for --runs (default 1)\n"
         "  --stats-every N   every N frames, one JSON line on stderr: resident memory and what the scene holds\n"
         "  --help            print these options\n";
}

namespace {
// A batch plays whole games, each alone: nothing that writes one file for one game.
std::optional<std::string> CheckBatch(SimOptions& o) {
  // Runs after all flags are read, so --jobs may stand before --runs. An explicit --jobs 1 without
  // --runs passes, being the same as the default.
  if (!o.runs) {
    if (o.jobs != 1) return "--jobs goes with --runs";
    return std::nullopt;
  }
  // Each game of a batch gets a copy of these options, so all of them would name the same file.
  if (o.traceFile || o.recordFile) return "--trace and --record follow one game: not with --runs";
  if (o.retry) return "--runs plays each game until it ends: not with --retry";
  // --play alone is not enough: it starts the run, but nobody would tap. --bot counts because it
  // sets autoplay.
  if (!o.autoplay && !o.tapsFile) return "--runs needs someone to play: --bot human, --autoplay or --taps";
  // The only option changed here: a batch game lasts until its run ends, whether or not
  // --until-dead was given.
  o.untilDead = true;
  return std::nullopt;
}
}  // namespace

// Expects the arguments without the program's name, as the first is already read as a flag. A
// single-valued flag given twice keeps its last value.
SimParse ParseSimOptions(const std::vector<std::string>& args) {
  SimOptions o;
  auto fail = [](std::string message) { return SimParse{std::nullopt, std::move(message)}; };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& flag = args[i];
    // Moves i onto the value, so the loop's own step then goes past it. The next argument is taken
    // whatever it looks like: in "--seed --play", "--play" is the value and fails as a number.
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) return false;
      out = args[++i];
      return true;
    };
    std::string v;
    if (flag == "--help" || flag == "-h") {
      o.help = true;
      // Leaves at once: later arguments are not looked at and the checks between flags are
      // skipped, but a bad flag before --help has already failed.
      return {o, ""};
    } else if (flag == "--play") {
      o.play = true;
    } else if (flag == "--autoplay") {
      o.play = o.autoplay = true;
    } else if (flag == "--until-dead") {
      o.untilDead = true;
    } else if (flag == "--retry") {
      o.retry = true;
    } else if (flag == "--bot") {
      std::optional<BotKind> bot = value(v) ? ParseBotKind(v) : std::nullopt;
      if (!bot) return fail("--bot needs perfect or human, got \"" + v + "\"");
      o.bot = *bot;
      o.play = o.autoplay = true;
    } else if (flag == "--bot-seed") {
      uint32_t botSeed;
      if (!value(v) || !ParseNumber(v, botSeed)) return fail("--bot-seed needs a non-negative integer, got \"" + v + "\"");
      o.botSeed = botSeed;
    } else if (flag == "--seed") {
      int32_t seed;
      if (!value(v) || !ParseNumber(v, seed)) return fail("--seed needs an integer, got \"" + v + "\"");
      o.seed = seed;
    } else if (flag == "--clock") {
      // Parsed only to check it; the text itself is kept, the same form SimBatch fills in when no
      // clock is given.
      if (!value(v) || !ParseLocalClock(v)) return fail("--clock needs YYYY-MM-DDTHH:MM:SS, got \"" + v + "\"");
      o.clock = v;
    } else if (flag == "--size") {
      if (!value(v) || !ParseWindowSize(v, o.width, o.height)) return fail("--size needs WIDTHxHEIGHT (64..8192), got \"" + v + "\"");
    } else if (flag == "--frames") {
      int64_t n;
      if (!value(v) || !ParseNumber(v, n) || n < 1) return fail("--frames needs a positive integer, got \"" + v + "\"");
      o.frames = n;
    } else if (flag == "--dt") {
      double dt;
      if (!value(v) || !ParseNumber(v, dt) || !IsFrameTime(dt))
        return fail("--dt needs seconds between 0.0001 and 1, got \"" + v + "\"");
      o.dt = dt;
    } else if (flag == "--data-dir") {
      // An empty argument, such as an unset shell variable in quotes, counts as missing.
      if (!value(v) || v.empty()) return fail("--data-dir needs a folder");
      o.dataDir = v;
    } else if (flag == "--cache-dir") {
      if (!value(v) || v.empty()) return fail("--cache-dir needs a folder");
      o.cacheDir = v;
    } else if (flag == "--taps") {
      if (!value(v) || v.empty()) return fail("--taps needs a file");
      o.tapsFile = v;
    } else if (flag == "--dt-file") {
      if (!value(v) || v.empty()) return fail("--dt-file needs a file");
      o.dtFile = v;
    } else if (flag == "--retries") {
      if (!value(v) || !ParseNumber(v, o.retries) || o.retries < 1)
        return fail("--retries needs a positive number, got \"" + v + "\"");
      // --retries alone is enough to turn retrying on, which also makes it clash with --runs.
      o.retry = true;
    } else if (flag == "--runs") {
      int n;
      if (!value(v) || !ParseNumber(v, n) || n < 1) return fail("--runs needs a positive number of games, got \"" + v + "\"");
      o.runs = n;
    } else if (flag == "--jobs") {
      if (!value(v) || !ParseNumber(v, o.jobs) || o.jobs < 1) return fail("--jobs needs a positive number of threads, got \"" + v + "\"");
    } else if (flag == "--stats-every") {
      if (!value(v) || !ParseNumber(v, o.statsEvery) || o.statsEvery < 1)
        return fail("--stats-every needs a positive number of frames, got \"" + v + "\"");
    } else if (flag == "--trace") {
      if (!value(v) || v.empty()) return fail("--trace needs a file");
      o.traceFile = v;
    } else if (flag == "--rules") {
      o.rules = true;
    } else if (flag == "--signed") {
      o.signedRun = true;
    } else if (flag == "--record") {
      if (!value(v) || v.empty()) return fail("--record needs a file");
      o.recordFile = v;
    } else if (flag == "--ads") {
      // A throwaway inventory, used only to find out whether the mode is known; the options keep
      // just its name.
      AdInventory check;
      if (!value(v) || !check.ApplyMode(v)) return fail(std::string("--ads needs ") + AdInventory::kModes + ", got \"" + v + "\"");
      o.ads = v;
    } else {
      return fail("unknown flag \"" + flag + "\" (see switchback --help)");
    }
  }
  // Also refuses --bot with --taps, since --bot turns autoplay on.
  if (o.autoplay && o.tapsFile) return fail("--autoplay and --taps cannot be used together");
  if (auto batchError = CheckBatch(o)) return fail(*batchError);
  if (o.dtFile) {
    std::string error;
    if (!ReadFrameTimes(*o.dtFile, o.frameTimes, error)) return fail(error);
  }
  if (o.tapsFile) {
    std::string error;
    if (!ReadTaps(*o.tapsFile, o.taps, error)) return fail(error);
    // Has to follow ReadTaps, which fills o.taps. It can only turn play on, so a --play given
    // earlier holds even when the taps carry positions.
    o.play = o.play || TapsPressPlay(o.taps);
  }
  return {o, ""};
}

}  // namespace sb
