/*
 * Fetches a run's replay from the leaderboard server and plays it, in a window or headless. A
 * run's id is used directly, while a place on the board is first looked up through FromBoard,
 * which also supplies the player's name. The same HTTP client serves both requests. The downloaded
 * bytes must pass WatchedRun::Readable before Play gets them, and each earlier failure ends in
 * fail with exit status 1.
 */
#include "app/watch_command.h"

#include <httplib.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <optional>

#include "app/command_checks.h"
#include "engine/log.h"
#include "replay/replay_format.h"
#include "replay/replay_player.h"
#include "replay/watched_run.h"
#include "sdk/services/run_poster.h"

#ifdef SWITCHBACK_HAS_WINDOW
#include "frontend/window_app.h"
#endif

namespace sb {

namespace {

using nlohmann::json;

constexpr const char* kUsage =
    "Usage: switchback watch RANK|ID [--server URL] [--board review] [--headless | --screenshot PNG]\n"
    "  Plays a ranked run from the leaderboard server in the window, at the pace it was played: RANK\n"
    "  is its place on the board (1 is the best), ID the run's id from /api/top.\n"
    "  --server URL    http://host:port or https://host:port (default: the settings' leaderboardServer)\n"
    "  --board review  the board of runs under review\n"
    "  --headless      play it without a window and print the re-play's JSON summary\n"
    "  --screenshot P  play it in a hidden window at full speed and save the last frame\n";

struct WatchOptions {
  std::string which, server, board = "main", screenshot;
  bool headless = false, help = false;
};

std::optional<WatchOptions> Parse(const std::vector<std::string>& args, std::string& error) {
  WatchOptions o;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // A flag does not count as a value, so `--server --headless` is refused and no server is
    // called "--headless".
    bool hasValue = i + 1 < args.size() && !IsFlag(args[i + 1]);
    if (a == "--help" || a == "-h") {
      o.help = true;
    } else if ((a == "--server" || a == "--board" || a == "--screenshot") && !hasValue) {
      // Parsing goes on after an error, and a later one overwrites it, so the last problem in the
      // line is the one reported.
      error = a + " needs a value";
    } else if (a == "--server") {
      o.server = args[++i];
    } else if (a == "--board") {
      o.board = args[++i];
      if (o.board != "main" && o.board != "review") error = "--board is main or review";
    } else if (a == "--screenshot") {
      o.screenshot = args[++i];
      if (std::optional<std::string> problem = OutputFileProblem(o.screenshot)) error = *problem;
    } else if (a == "--headless") {
      o.headless = true;
    } else if (!IsFlag(a) && o.which.empty()) {
      o.which = a;
    } else {
      error = "unknown argument \"" + a + "\"";
    }
  }
  // Said just when nothing else is wrong, so that it does not hide a more exact error. --help
  // lifts this demand but not the errors found above.
  if (!o.help && o.which.empty() && error.empty()) error = "say which run: its place on the board or its id";
  return error.empty() ? std::optional(o) : std::nullopt;
}

// 64 lowercase hex digits. Anything else, uppercase digits included, is treated as a place on the
// board.
bool IsId(const std::string& s) { return s.size() == 64 && s.find_first_not_of("0123456789abcdef") == std::string::npos; }

struct Chosen {
  std::string id, player;
  int score = -1;
};

// The run a place on the board names, or why there is none.
std::optional<Chosen> FromBoard(httplib::Client& client, const WatchOptions& o, std::string& why) {
  int rank = 0;
  auto [end, ec] = std::from_chars(o.which.data(), o.which.data() + o.which.size(), rank);
  // from_chars stops at the first character that is no digit, so "12abc" reads as 12 and is caught
  // by the end test; a number too large for an int is caught by ec.
  if (ec != std::errc() || end != o.which.data() + o.which.size() || rank < 1 || rank > 100) {
    why = "\"" + o.which + "\" is neither a place on the board (1 to 100) nor a run's id";
    return std::nullopt;
  }
  // The board is asked for its first n runs, with n the wanted place, so that the run is the last
  // of them: place 3 asks for n=3 and takes entries[2].
  std::string path = "/api/top?n=" + std::to_string(rank) + "&board=" + o.board;
  httplib::Result r = client.Get(path.c_str());
  if (!r || r->status != 200) {
    why = r ? "the board answered " + std::to_string(r->status) : "no answer from the server: " + RunPoster::NoAnswer(r.error());
    return std::nullopt;
  }
  json top = json::parse(r->body, nullptr, false);
  // On an object, top["entries"] adds a null when the key is absent, which then fails is_array.
  // The size test must come before the indexing below, as a board may hold fewer runs than were
  // asked for.
  if (!top.is_object() || !top["entries"].is_array() || top["entries"].size() < static_cast<size_t>(rank)) {
    why = "the board has no place " + std::to_string(rank);
    return std::nullopt;
  }
  const json& e = top["entries"][rank - 1];
  // A missing field falls back to the default given here rather than throwing.
  return Chosen{e.value("id", ""), e.value("player", ""), e.value("score", -1)};
}

int Play(Replay replay, const WatchOptions& o, const Chosen& chosen,
         std::chrono::steady_clock::time_point askedAt, const CommandFail& fail) {
  if (o.headless) {
    // As `replay` headless: only warnings and errors reach stderr, the summary alone stdout.
    Log::SetSink([](LogLevel level, std::string_view text) {
      if (level != LogLevel::Info) std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
    });
    ReplayPlayer player(std::move(replay));
    player.Run();
    // Put back once the run is over, so the quiet sink covers just the re-play.
    Log::ResetSink();
    std::printf("%s\n", player.Summary().c_str());
    return 0;
  }
#ifdef SWITCHBACK_HAS_WINDOW
  WindowAppOptions w;
  w.replay = std::move(replay);
  // The name is empty when the run was asked for by id, as no board entry was read then.
  w.watchedPlayer = chosen.player.empty() ? "a player" : chosen.player;
  w.watchAskedAt = askedAt;
  if (!o.screenshot.empty()) w.screenshot = o.screenshot;
  (void)fail;  // a window that cannot play says why itself
  return RunWindowApp(w);
#else
  (void)chosen;
  (void)askedAt;
  return fail("this build has no window: use --headless");
#endif
}

}  // namespace

int RunWatchCommand(const std::vector<std::string>& args) {
  // Taken before the arguments are parsed and the server is asked, so the time handed to the
  // window includes the wait for the download.
  auto askedAt = std::chrono::steady_clock::now();
  return RunCommand("watch", kUsage, args, Parse, [askedAt](const WatchOptions& o, const CommandFail& fail) {
    std::string error;
    std::optional<RunPoster::Endpoint> at = LeaderboardEndpoint(o.server, error);
    if (!at) return fail(error);
    httplib::Client client = RunPoster::Connect(*at, 5, 30);
    // Assumes that the argument is an id; if it is not, the board's entry replaces the whole of
    // it.
    Chosen chosen{o.which, "", -1};
    if (!IsId(o.which)) {
      std::optional<Chosen> fromBoard = FromBoard(client, o, error);
      if (!fromBoard) return fail(error);
      chosen = *fromBoard;
    }
    httplib::Result r = client.Get(("/api/runs/" + chosen.id + "/replay").c_str());
    if (!r) return fail("no answer from the server: " + RunPoster::NoAnswer(r.error()));
    // A 404 gets its own message because it concerns the run asked for, whereas other statuses are
    // reported as bare numbers.
    if (r->status == 404) return fail("the server has no run " + chosen.id + " on its boards");
    if (r->status != 200) return fail("the server answered " + std::to_string(r->status));
    std::string detail;
    std::optional<Replay> replay = WatchedRun::Readable(r->body, error, &detail);
    if (!replay) return fail(error + " (" + detail + ")");
    return Play(std::move(*replay), o, chosen, askedAt, fail);
  });
}

}  // namespace sb
