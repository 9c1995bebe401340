/*
 * Turns the window command's flags into WindowAppOptions and starts the window app. Values are
 * checked as they are read, and the first bad one ends the command with status 2. Combinations are
 * judged only after the loop, so the order of the flags does not matter there. A build without a
 * window ignores the arguments and returns 1.
 */
#include "app/window_command.h"

#include <charconv>
#include <cstdio>
#include <ctime>

#include "app/command_checks.h"
#include "sim/sim_options.h"

#include "sdk/ads/ad_inventory.h"

#ifdef SWITCHBACK_HAS_WINDOW
#include "frontend/window_app.h"
#endif

namespace sb {

namespace {

// Succeeds only if the entire text is a number that fits T: "12x" stops at the x, and a value too
// large gives an error code instead of wrapping.
template <class T>
bool Number(const std::string& text, T& out) {
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && ptr == text.data() + text.size() && !text.empty();
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "switchback: %s (see switchback --help)\n", message.c_str());
  return 2;
}

}  // namespace

int RunWindowCommand(const std::vector<std::string>& args) {
#ifdef SWITCHBACK_HAS_WINDOW
  WindowAppOptions o;
  bool framesGiven = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& flag = args[i];
    std::string v = i + 1 < args.size() ? args[i + 1] : "";
    bool hasValue = i + 1 < args.size();
    // The one flag without a value, so it is handled before the value checks and does not advance
    // i.
    if (flag == "--autoplay") {
      o.autoplay = true;
      continue;
    }
    bool takesValue = flag == "--screenshot" || flag == "--frames" || flag == "--seed" || flag == "--size" ||
                      flag == "--data-dir" || flag == "--cache-dir" || flag == "--taps" || flag == "--clock" ||
                      flag == "--bot" || flag == "--ads";
    if (!takesValue) return Fail("unknown flag \"" + flag + "\"");
    if (!hasValue || IsFlag(v)) return Fail(flag == "--screenshot" ? "--screenshot needs a PNG file name" : flag + " needs a value");
    // Steps over the value so that the loop's own increment lands on the next flag; v already
    // holds a copy.
    ++i;
    if (flag == "--screenshot") {
      if (std::optional<std::string> problem = OutputFileProblem(v)) return Fail(*problem);
      o.screenshot = v;
    } else if (flag == "--frames") {
      if (!Number(v, o.frames) || o.frames < 1) return Fail("--frames needs a positive integer, got \"" + v + "\"");
      framesGiven = true;
    } else if (flag == "--seed") {
      // The 32-bit type sets the range: -5 is taken, 2147483648 is refused.
      int32_t seed;
      if (!Number(v, seed)) return Fail("--seed needs an integer, got \"" + v + "\"");
      o.session.seed = seed;
    } else if (flag == "--size") {
      if (!ParseWindowSize(v, o.width, o.height))
        return Fail("--size needs WIDTHxHEIGHT (64..8192), got \"" + v + "\"");
    } else if (flag == "--clock") {
      std::optional<int64_t> start = ParseLocalClock(v);
      if (!start) return Fail("--clock needs YYYY-MM-DDTHH:MM:SS, got \"" + v + "\"");
      o.clock = v;
      o.session.wallClockStart = static_cast<std::time_t>(*start);
    } else if (flag == "--bot") {
      std::optional<BotKind> bot = ParseBotKind(v);
      if (!bot) return Fail("--bot needs perfect or human, got \"" + v + "\"");
      o.bot = *bot;
      // A named bot implies autoplay, so --bot with --taps is also refused after the loop.
      o.autoplay = true;
    } else if (flag == "--data-dir") {
      o.session.dataDir = v;
    } else if (flag == "--cache-dir") {
      o.session.cacheDir = v;
    } else if (flag == "--taps") {
      o.tapsFile = v;
    } else if (flag == "--ads") {
      // A throwaway inventory tries the mode, so a bad one is reported before the window starts;
      // the session gets only the text.
      AdInventory check;
      if (!check.ApplyMode(v)) return Fail(std::string("--ads needs ") + AdInventory::kModes + ", got \"" + v + "\"");
      o.session.adsMode = v;
    } else {
      return Fail("unknown flag \"" + flag + "\"");
    }
  }
  // The frame count alone cannot show whether --frames was typed, hence the separate framesGiven.
  if ((framesGiven || o.tapsFile) && !o.screenshot) return Fail("--frames and --taps go with --screenshot");
  if (o.tapsFile && o.autoplay) return Fail("--autoplay and --taps cannot be used together");
  return RunWindowApp(o);
#else
  (void)args;
  std::fprintf(stderr, "switchback: this build has no window; run `switchback sim` to play headless\n");
  return 1;
#endif
}

}  // namespace sb
