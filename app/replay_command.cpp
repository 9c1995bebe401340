#include "app/replay_command.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/command_checks.h"
#include "engine/log.h"
#include "replay/replay_format.h"
#include "replay/replay_player.h"
#include "replay/watched_run.h"
#include "sim/job_pool.h"

#ifdef SWITCHBACK_HAS_WINDOW
#include "frontend/window_app.h"
#endif

namespace sb {

namespace {

constexpr const char* kUsage = "usage: switchback replay FILE... [--jobs J] | FILE [--window | --screenshot PNG]";

int Usage(const std::string& why) {
  std::fprintf(stderr, "switchback replay: %s (%s)\n", why.c_str(), kUsage);
  return 2;
}

struct ReplayArgs {
  std::vector<std::string> files;
  std::string screenshot;
  bool window = false;
  bool help = false;
  int jobs = 1;
};

// Empty on success, else what is wrong with the command line.
std::string Parse(const std::vector<std::string>& args, ReplayArgs& out) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      out.help = true;
      return {};
    } else if (a == "--window") {
      out.window = true;
    } else if (a == "--screenshot") {
      if (i + 1 >= args.size() || IsFlag(args[i + 1])) return "--screenshot needs a PNG file name";
      out.screenshot = args[++i];
      if (std::optional<std::string> problem = OutputFileProblem(out.screenshot)) return *problem;
      out.window = true;
    } else if (a == "--jobs" && (i + 1 >= args.size() || IsFlag(args[i + 1]))) {
      return "--jobs needs a number of threads";
    } else if (a == "--jobs") {
      auto [end, ec] = std::from_chars(args[i + 1].data(), args[i + 1].data() + args[i + 1].size(), out.jobs);
      if (ec != std::errc() || end != args[i + 1].data() + args[i + 1].size() || out.jobs < 1)
        return "--jobs needs a positive number of threads, got \"" + args[i + 1] + "\"";
      ++i;
    } else if (a == "-" || a.rfind("--", 0) != 0) {
      out.files.push_back(a);
    } else {
      return "unknown argument \"" + a + "\"";
    }
  }
  if (out.files.empty()) return "no replay file given";
  if (out.window && out.files.size() > 1) return "the window plays one replay";
  return {};
}

// Takes the replay by value so that it can be moved on into the options. An empty screenshot name
// leaves that option untouched.
int PlayInWindow(Replay replay, const std::string& screenshot) {
#ifdef SWITCHBACK_HAS_WINDOW
  WindowAppOptions o;
  o.replay = std::move(replay);
  if (!screenshot.empty()) o.screenshot = screenshot;
  return RunWindowApp(o);
#else
  (void)replay;
  (void)screenshot;
  std::fprintf(stderr, "switchback replay: this build has no window\n");
  return 1;
#endif
}

// The file's replay when this build can play it; else nothing, with the refusal said on stderr.
ReplayFormat::Decoded ReadPlayable(const std::string& file) {
  ReplayFormat::Decoded decoded = ReplayFormat::ReadFile(file);
  // An empty reason means playable. Storing it in the same error field lets the single test below
  // catch both a file that failed to decode and a replay this build cannot run.
  if (decoded.replay) decoded.error = ReplayPlayer::Unplayable(*decoded.replay);
  if (decoded.error.empty()) return decoded;
  std::fprintf(stderr, "switchback replay: %s: refused: %s\n", file.c_str(), decoded.error.c_str());
  // Callers decide by the replay alone, so a refused one is cleared, while the error stays for the
  // JSON line.
  decoded.replay.reset();
  return decoded;
}

// In the window a person is watching: a run of another build says so in plain words.
int Watch(const std::string& file, const std::string& screenshot) {
  std::string why, detail;
  std::optional<std::string> bytes = ReplayFormat::ReadBytes(file, why);
  std::optional<Replay> replay = bytes ? WatchedRun::Readable(*bytes, why, &detail) : std::nullopt;
  if (!detail.empty()) why += " (" + detail + ")";
  if (!replay) {
    std::fprintf(stderr, "switchback replay: %s: %s\n", file.c_str(), why.c_str());
    return 1;
  }
  return PlayInWindow(std::move(*replay), screenshot);
}

// The file a job thread is re-playing, so that what its game logs says which file it was.
thread_local const std::string* playing = nullptr;

enum class Played : char { Matched, Refused, Mismatched };

// One file's line: the re-play's summary, or (a refused file) why.
std::string PlayHeadless(const std::string& file, Played& played) {
  playing = &file;
  ReplayFormat::Decoded decoded = ReadPlayable(file);
  if (!decoded.replay) {
    played = Played::Refused;
    playing = nullptr;
    // A file name is any bytes; JSON takes only UTF-8.
    return nlohmann::ordered_json{{"file", file}, {"refused", decoded.error}}.dump(
        -1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  }
  ReplayPlayer player(std::move(*decoded.replay));
  player.Run();
  played = player.MatchesRecording() ? Played::Matched : Played::Mismatched;
  if (played == Played::Mismatched)
    std::fprintf(stderr, "switchback replay: %s: the re-play does not end as the recording did\n", file.c_str());
  playing = nullptr;
  return player.Summary();
}

}  // namespace

int RunReplayCommand(const std::vector<std::string>& args) {
  ReplayArgs a;
  if (std::string why = Parse(args, a); !why.empty()) return Usage(why);
  if (a.help) {
    std::printf("%s\n", kUsage);
    return 0;
  }
  if (a.window) return Watch(a.files[0], a.screenshot);
  // Headless re-plays are run by machines: only warnings and errors reach stderr.
  Log::SetSink([](LogLevel level, std::string_view text) {
    if (level == LogLevel::Info) return;
    std::string where = playing ? *playing + ": " : "";
    std::fprintf(stderr, "switchback replay: %s%.*s\n", where.c_str(), static_cast<int>(text.size()), text.data());
  });
  std::vector<std::string> lines(a.files.size());
  std::vector<Played> played(a.files.size(), Played::Matched);
  RunJobs(a.files.size(), a.jobs, [&](size_t k) { lines[k] = PlayHeadless(a.files[k], played[k]); });
  Log::ResetSink();
  // A lone refused file keeps its old answer: the reason on stderr, nothing on stdout.
  if (a.files.size() == 1 && played[0] == Played::Refused) return 1;
  for (const std::string& line : lines) std::printf("%s\n", line.c_str());
  // Every summary is printed; the status says whether each file was played and matched its recording.
  return std::all_of(played.begin(), played.end(), [](Played p) { return p == Played::Matched; }) ? 0 : 1;
}

}  // namespace sb
