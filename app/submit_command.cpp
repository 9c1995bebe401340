/*
 * Posts one replay file to a leaderboard server and prints the outcome as a line of JSON. The
 * lambda in RunSubmitCommand gathers the server, the replay bytes, the signing key and the
 * player's name in turn, and stops at the first that is unusable, so nothing is sent until all are
 * in hand. RunPoster::SignedRun then builds the body from them, and Post sends it and shapes the
 * answer.
 */
#include "app/submit_command.h"

#include <httplib.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <optional>

#include "app/command_checks.h"
#include "engine/data_folders.h"
#include "engine/utf8.h"
#include "replay/replay_format.h"
#include "sdk/services/run_poster.h"
#include "signing/signing_key.h"

namespace sb {

namespace {

using nlohmann::json;

const char* kUsage =
    "Usage: switchback submit FILE [--server URL] [--name NAME] [--data-dir DIR]\n"
    "  Sends a replay file (FILE - reads standard input) to a leaderboard server as the game sends\n"
    "  its runs, and prints the server's answer as one JSON line (its id and status).\n"
    "  --server URL    http://host:port or https://host:port (default: the settings' leaderboardServer)\n"
    "  --name NAME     the player's name (default: the one the game sends runs under)\n"
    "  --data-dir DIR  the data folder whose signing key signs the run (default: the game's)\n";

struct SubmitOptions {
  std::string file, server, name;
  std::optional<std::filesystem::path> dataDir;
  bool help = false;
};

std::optional<SubmitOptions> Parse(const std::vector<std::string>& args, std::string& error) {
  SubmitOptions o;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Tested ahead of the value branches below, so that their args[++i] cannot run past the end.
    bool hasValue = i + 1 < args.size();
    if (a == "--help" || a == "-h") {
      o.help = true;
    } else if ((a == "--server" || a == "--name" || a == "--data-dir") && !hasValue) {
      error = a + " needs a value";
      return std::nullopt;
    } else if (a == "--server") {
      o.server = args[++i];
    } else if (a == "--name") {
      o.name = args[++i];
    } else if (a == "--data-dir") {
      o.dataDir = args[++i];
    } else if (o.file.empty() && (a == "-" || a.rfind("--", 0) != 0)) {
      // The first argument that does not start with "--" is the file, and so is a lone "-"; a
      // second one is refused as unknown.
      o.file = a;
    } else {
      error = "unknown argument \"" + a + "\"";
      return std::nullopt;
    }
  }
  if (!o.help && o.file.empty()) error = "no replay file given";
  return error.empty() ? std::optional(o) : std::nullopt;
}

// The answer line, or a line of our own saying why there is none; true for a 2xx answer.
bool Post(const RunPoster::Endpoint& at, const std::string& body, std::string& line) {
  httplib::Client client = RunPoster::Connect(at, 5, 30);
  httplib::Result r = client.Post("/api/runs", body, "application/json");
  // A false result means that no HTTP response arrived at all; an error status such as 500 still
  // counts as an answer and goes on below.
  if (!r) {
    line = json{{"error", "no answer from the server: " + RunPoster::NoAnswer(r.error())}}.dump();
    return false;
  }
  // With exceptions turned off, a body that does not parse gives a discarded value, which the
  // is_object test catches together with arrays and bare numbers.
  json answer = json::parse(r->body, nullptr, false);
  if (!answer.is_object()) answer = {{"error", "the server's answer is not JSON"}};
  // Added to whatever the server sent, replacing a field of that name. An HTML page with status
  // 404 thus gives {"error":"the server's answer is not JSON","httpStatus":404}.
  answer["httpStatus"] = r->status;
  line = answer.dump(-1, ' ', false, json::error_handler_t::replace);
  return r->status >= 200 && r->status < 300;
}

}  // namespace

int RunSubmitCommand(const std::vector<std::string>& args) {
  return RunCommand("submit", kUsage, args, Parse, [](const SubmitOptions& o, const CommandFail& fail) {
    DataFolders::Configure(o.dataDir, std::nullopt);
    std::filesystem::path dataDir = DataFolders::Data();
    std::string problem;
    std::optional<RunPoster::Endpoint> at = LeaderboardEndpoint(o.server, problem);
    if (!at) return fail(problem);
    std::optional<std::string> replay = ReplayFormat::ReadBytes(o.file, problem);
    if (!replay) return fail(o.file + ": " + problem);
    // Checked before the key is loaded or a connection is made; a file of exactly kMaxReplayBytes
    // still passes.
    if (replay->size() > ReplayFormat::kMaxReplayBytes) return fail(o.file + ": larger than a replay can be");
    std::optional<SigningKey> key = SigningKey::LoadOrCreate(dataDir, &problem);
    if (!key) return fail("no signing key in " + dataDir.string() + ": " + problem);
    // A name from --name starts with no refusal and gets its UTF-8 check below, while a name from
    // PlayerName may bring its own refusal. Both end in the same test of chosen.refusal.
    PlayerNameChoice chosen = o.name.empty() ? RunPoster::PlayerName(dataDir) : PlayerNameChoice{o.name, ""};
    if (!o.name.empty() && !utf8::IsValid(o.name)) chosen.refusal = "--name is not UTF-8 text";
    if (!chosen.refusal.empty()) return fail(chosen.refusal);
    std::string line;
    bool taken = Post(*at, RunPoster::SignedRun(*key, chosen.name, *replay), line);
    // The line is printed for a rejected run too, so the caller can read why; the exit status
    // alone tells the two cases apart.
    std::printf("%s\n", line.c_str());
    return taken ? 0 : 1;
  });
}

}  // namespace sb
