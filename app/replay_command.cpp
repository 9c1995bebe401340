#include "app/replay_command.h"

#include <cstdio>

#include "app/command_checks.h"
#include "engine/log.h"
#include "replay/replay_format.h"
#include "replay/replay_player.h"

#ifdef SWITCHBACK_HAS_WINDOW
#include "frontend/window_app.h"
#endif

namespace sb {

namespace {

constexpr const char* kUsage = "usage: switchback replay FILE [--window | --screenshot PNG]";

int Usage(const std::string& why) {
  std::fprintf(stderr, "switchback replay: %s (%s)\n", why.c_str(), kUsage);
  return 2;
}

}  // namespace

int RunReplayCommand(const std::vector<std::string>& args) {
  std::string file, screenshot;
  bool window = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      std::printf("%s\n", kUsage);
      return 0;
    } else if (a == "--window") {
      window = true;
    } else if (a == "--screenshot") {
      if (i + 1 >= args.size() || IsFlag(args[i + 1])) return Usage("--screenshot needs a PNG file name");
      screenshot = args[++i];
      if (std::optional<std::string> problem = OutputFileProblem(screenshot)) return Usage(*problem);
      window = true;
    } else if (file.empty() && (a == "-" || a.rfind("--", 0) != 0)) {
      file = a;
    } else {
      return Usage("unknown argument \"" + a + "\"");
    }
  }
  if (file.empty()) return Usage("no replay file given");
  ReplayFormat::Decoded decoded = ReplayFormat::ReadFile(file);
  if (!decoded.replay) {
    std::fprintf(stderr, "switchback replay: %s: refused: %s\n", file.c_str(), decoded.error.c_str());
    return 1;
  }
  if (window) {
#ifdef SWITCHBACK_HAS_WINDOW
    WindowAppOptions o;
    o.replay = std::move(*decoded.replay);
    if (!screenshot.empty()) o.screenshot = screenshot;
    return RunWindowApp(o);
#else
    std::fprintf(stderr, "switchback replay: this build has no window\n");
    return 1;
#endif
  }
  // Headless re-plays are run by machines: only warnings and errors reach stderr.
  Log::SetSink([](LogLevel level, std::string_view text) {
    if (level != LogLevel::Info) std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
  });
  {
    ReplayPlayer player(std::move(*decoded.replay));
    player.Run();
    std::printf("%s\n", player.Summary().c_str());
  }
  Log::ResetSink();
  return 0;
}

}  // namespace sb
