/*
 * Builds the server's settings from defaults, then the config file, then the command line, so the
 * later source wins. Both sources go through one table that maps a flag to a setter; the setter
 * parses the text, checks its range and writes into the ServerConfig being filled. A sorted-out
 * set of given names tells whether the body cap was chosen or must be derived from the frame cap,
 * which waits until every flag has been read. The first error ends the parse with a message and no
 * config, while warnings travel beside a config that is good.
 */
#include "server/server_config.h"

#include <sys/stat.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "server/postgres_connection.h"
#include "server/trusted_proxies.h"

namespace sb::server {

namespace {

using nlohmann::json;
using Flags = std::map<std::string, std::function<bool(const std::string&)>>;
// The flags that may be given more than once, each adding to a list.
using Lists = std::map<std::string, std::vector<std::string>*>;

// The whole text must be the number: "80x", " 80" and "" all fail. On "80x" out has already been
// set to 80, so a caller must not use it after false.
template <class T>
bool Number(const std::string& text, T& out) {
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && ptr == text.data() + text.size() && !text.empty();
}

// What a browser sends as Origin: http or https, a host, maybe a port, and nothing after.
bool IsOrigin(const std::string& text) {
  // rfind with position 0 looks at the start of the text alone. The result is where the host
  // begins, 8 or 7 characters in, and 0 stands for neither scheme.
  size_t host = text.rfind("https://", 0) == 0 ? 8 : text.rfind("http://", 0) == 0 ? 7 : 0;
  if (host == 0 || host == text.size()) return false;
  for (size_t i = host; i < text.size(); ++i) {
    unsigned char ch = static_cast<unsigned char>(text[i]);
    if (ch <= ' ' || ch >= 0x7f || ch == '/' || ch == '?' || ch == '#' || ch == '@' || ch == ',') return false;
  }
  return true;
}

// ADDR:PORT, an IPv6 address in brackets ([::1]:9100).
bool HostAndPort(const std::string& text, std::string& host, int& port) {
  // The last colon splits the text, since an IPv6 address has colons of its own: "[::1]:9100"
  // gives "[::1]" and 9100, and the brackets then come off. ":9100" is refused for want of a host.
  size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0) return false;
  host = text.substr(0, colon);
  if (host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  return !host.empty() && Number(text.substr(colon + 1), port) && port >= 0 && port <= 65535;
}

// The setters hold references into c, so c must outlive the map and stay where it is. One may
// write its field before the range check fails; that does no harm as long as a false ends the
// parse without handing c out.
Flags FlagsOf(ServerConfig& c) {
  auto size = [](size_t& field, size_t min) {
    return [&field, min](const std::string& v) { return Number(v, field) && field >= min; };
  };
  auto real = [](double& field) {
    return [&field](const std::string& v) { return Number(v, field) && field >= 0; };
  };
  // The list flags add a value only once its check has passed; the comma and true turn push_back,
  // which returns nothing, into a result. For --trusted-proxy a temporary TrustedProxies tries the
  // text, and the text itself is what is kept.
  return {
      {"--host", [&](const std::string& v) { return !(c.host = v).empty(); }},
      {"--port", [&](const std::string& v) { return Number(v, c.port) && c.port >= 0 && c.port <= 65535; }},
      {"--db", [&](const std::string& v) { return !(c.sqliteFile = v).empty(); }},
      {"--postgres", [&](const std::string& v) { return !(c.postgres = v)->empty(); }},
      {"--replayer", [&](const std::string& v) { return !(c.replayer = v).empty(); }},
      {"--workers", size(c.workers, 1)},
      {"--queue", size(c.queueCapacity, 1)},
      {"--http-threads", size(c.httpThreads, 1)},
      {"--max-body", size(c.maxBodyBytes, 1024)},
      {"--max-frames", [&](const std::string& v) { return Number(v, c.maxFrames) && c.maxFrames > 0; }},
      {"--verify-seconds", [&](const std::string& v) { return Number(v, c.verifySeconds) && c.verifySeconds > 0; }},
      {"--runs-per-replayer", size(c.runsPerReplayer, 1)},
      {"--submit-rate", real(c.submitPerSecond)},
      {"--submit-burst", real(c.submitBurst)},
      {"--read-rate", real(c.readPerSecond)},
      {"--read-burst", real(c.readBurst)},
      {"--address-bytes-per-day", real(c.addressBytesPerDay)},
      {"--key-bytes-per-day", real(c.keyBytesPerDay)},
      {"--disk-reserve", [&](const std::string& v) { return Number(v, c.diskReserveBytes); }},
      {"--header-seconds", [&](const std::string& v) { return Number(v, c.headSeconds) && c.headSeconds > 0; }},
      {"--body-seconds", [&](const std::string& v) { return Number(v, c.bodySeconds) && c.bodySeconds > 0; }},
      {"--min-body-rate", real(c.minBodyBytesPerSecond)},
      {"--max-buffered", size(c.maxBufferedBytes, 1024)},
      {"--address-buffered", size(c.addressBufferedBytes, 1024)},
      {"--per-address", size(c.connectionsPerAddress, 1)},
      {"--per-network", size(c.connectionsPerNetwork, 1)},
      {"--max-connections", size(c.maxConnections, 1)},
      {"--allow-origin", [&](const std::string& v) { return IsOrigin(v) && (c.allowOrigins.push_back(v), true); }},
      {"--trusted-proxy", [&](const std::string& v) { return TrustedProxies().Add(v) && (c.trustedProxies.push_back(v), true); }},
      {"--metrics-listen", [&](const std::string& v) { return HostAndPort(v, c.metricsHost, c.metricsPort); }},
  };
}

// A JSON value as the text its flag would be given; nothing for one no flag takes (true, null, an object).
std::optional<std::string> FlagText(const json& value) {
  // A number is turned back into text so that the file and the command line share one parser and
  // one set of ranges. 8080 becomes "8080"; 8080.0 becomes "8080.0", which a whole-number flag
  // refuses at the point.
  if (value.is_string()) return value.get<std::string>();
  if (value.is_number()) return value.dump();
  return std::nullopt;
}

std::string SetFromFile(const std::string& key, const json& value, const Flags& flags, const Lists& lists) {
  // Keys are written without dashes, so "port" finds --port and a new flag in the table can be set
  // from the file at once.
  auto flag = flags.find("--" + key);
  if (flag == flags.end()) return "unknown key \"" + key + "\"";
  bool list = lists.count(flag->first) != 0;
  if (value.is_array() && !list) return "\"" + key + "\" takes one value, not a list";
  // A single value is wrapped as a list of one, so both shapes run through the same loop. An empty
  // list calls no setter and leaves the field as it was.
  for (const json& v : value.is_array() ? value : json::array({value})) {
    std::optional<std::string> text = FlagText(v);
    if (!text || !flag->second(*text)) return "bad value " + v.dump() + " for \"" + key + "\"";
  }
  return "";
}

// The file's settings, before the command line's; "" or what is wrong, naming the key.
std::string ApplyFile(const std::string& path, const Flags& flags, const Lists& lists, ServerConfig& c,
                      std::set<std::string>& given, ConfigParse& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "cannot read the config file " + path + ": " + std::strerror(errno);
  json settings;
  try {
    // This parse is left to throw, because the exception's text says where in the file the JSON
    // breaks.
    settings = json::parse(in);
  } catch (const json::parse_error& e) {
    return "the config file " + path + " is not JSON: " + e.what();
  }
  if (!settings.is_object()) return "the config file " + path + " is not a JSON object";
  for (const auto& [key, value] : settings.items()) {
    // The password is handled here and has no entry in the flag table, so --postgres-password on a
    // command line is an unknown flag and the secret stays out of the process list. "config" is
    // refused, so one file cannot name another.
    std::string why;
    if (key == "postgres-password")
      why = value.is_string() ? (c.postgresPassword = value.get<std::string>(), "") : "\"postgres-password\" must be a string";
    else if (key != "config")
      why = SetFromFile(key, value, flags, lists);
    else
      why = "unknown key \"config\"";
    if (!why.empty()) return "config file " + path + ": " + why;
    given.insert("--" + key);
  }
  struct stat st {};
  // Any permission bit for group or others counts: 0640 warns, 0600 does not. It stays a warning
  // and the settings are still used; a failed stat just skips it.
  if (stat(path.c_str(), &st) == 0 && (st.st_mode & (S_IRWXG | S_IRWXO)) != 0)
    out.warnings.push_back("the config file " + path + " can be read by other users than its owner (chmod 600 it): "
                           "it may hold the database's password");
  return "";
}

// --config FILE wherever it is on the command line; nothing when it is not.
std::optional<std::string> ConfigFileOf(const std::vector<std::string>& args) {
  // The bound leaves out a --config in last place, which has no value; the main loop reports that
  // one. When the flag is repeated, the first file is the one read.
  for (size_t i = 0; i + 1 < args.size(); ++i)
    if (args[i] == "--config") return args[i + 1];
  return std::nullopt;
}

}  // namespace

// The defaults named here are plain text, tied to nothing in the code: whoever changes a default
// or adds a flag must change this too.
const char* ServerUsage() {
  return "Usage: switchback-server [--config FILE] [options]\n"
         "       switchback-server review (--db FILE | --postgres CONNINFO) (list [--all] | accept ID | hide ID)\n"
         "  --config FILE          a JSON object of settings: each option a key without its dashes (\"port\": 8080;\n"
         "                         a list for one given more than once), and \"postgres-password\"; options given\n"
         "                         here win over the file's\n"
         "  --host ADDR            address to listen on (default 127.0.0.1; :: for every IPv6 and IPv4 address)\n"
         "  --port N               port (default 8080; 0 picks a free one and prints it)\n"
         "  --db FILE              SQLite file (default switchback-runs.sqlite)\n"
         "  --postgres CONNINFO    keep runs in PostgreSQL instead, e.g. \"host=/run/postgresql dbname=switchback\"\n"
         "  --replayer PATH        the switchback-replayer that re-plays runs (default: beside this one)\n"
         "  --workers N            replays re-played at once (default 4)\n"
         "  --queue N              submissions waiting at most (default 50000; more are refused with 503)\n"
         "  --http-threads N       request threads (default 8)\n"
         "  --max-frames N         longest replay, in frames (default 216000)\n"
         "  --max-body BYTES       largest request body (default: what the longest replay needs)\n"
         "  --verify-seconds S     time limit of one re-play (default 10)\n"
         "  --runs-per-replayer N  runs a replayer process plays before a fresh one takes over (default 1000)\n"
         "  --submit-rate R        submissions per second per client, 0 for no limit (default 1)\n"
         "  --submit-burst N       submissions at once per client (default 10)\n"
         "  --read-rate R          reads per second per client, 0 for no limit (default 50)\n"
         "  --read-burst N         reads at once per client (default 100)\n"
         "  --address-bytes-per-day BYTES  submission bytes a day per client address (default 1 GiB, 0 for no limit)\n"
         "  --key-bytes-per-day BYTES      submission bytes a day per signing key (default 256 MiB, 0 for no limit)\n"
         "  --disk-reserve BYTES   SQLite: free disk below which the store takes no writes (default 64 MiB)\n"
         "  --header-seconds S     time a request's head may take to arrive (default 5)\n"
         "  --body-seconds S       time its body may take after that (default 30)\n"
         "  --min-body-rate BYTES  bytes a second a body must keep up after its first 2 s (default 4096; else 408)\n"
         "  --max-buffered BYTES   request bodies held at once, in all (default 268435456; at least --max-body)\n"
         "  --address-buffered BYTES  of them, from one client address (default twice --max-body)\n"
         "  --per-address N        connections open at once from one client address (default 32)\n"
         "  --per-network N        from one IPv4 /24 or IPv6 /64 (default 256)\n"
         "  --max-connections N    connections open at once in all (default 4096)\n"
         "  --allow-origin ORIGIN  a web page (e.g. https://play.example.org) whose scripts may send runs and\n"
         "                         read the board; may be given more than once (default: none)\n"
         "  --trusted-proxy ADDR[/PREFIX]  a reverse proxy (IPv4 or IPv6) whose X-Forwarded-For names the client\n"
         "                         for every per-client limit and the log; may be given more than once (default: none)\n"
         "  --metrics-listen ADDR:PORT  serve /metrics (Prometheus' text format) there instead of beside the API\n"
         "  --version              print the version\n";
}

ConfigParse ParseServerConfig(const std::vector<std::string>& args) {
  ConfigParse out;
  ServerConfig c;
  const Flags flags = FlagsOf(c);
  const Lists lists = {{"--allow-origin", &c.allowOrigins}, {"--trusted-proxy", &c.trustedProxies}};
  // Help is looked for before anything else, so it is answered even when the config file is
  // missing or another flag is wrong.
  for (const std::string& arg : args)
    if (arg == "--help" || arg == "-h") return {std::nullopt, "", true};
  // given holds what either source set; listed holds the list flags the command line has already
  // cleared. With origins A and B in the file and C and D as flags, C empties the list, D does
  // not, and C and D remain.
  std::set<std::string> given, listed;
  if (std::optional<std::string> file = ConfigFileOf(args)) {
    // An error returns a new ConfigParse, so warnings gathered up to then are dropped with it.
    if (std::string why = ApplyFile(*file, flags, lists, c, given, out); !why.empty()) return {std::nullopt, why};
  }
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--config") {
      // The file was applied above; here the flag and its value are merely stepped over.
      if (++i >= args.size()) return {std::nullopt, "--config needs a value"};
      continue;
    }
    given.insert(args[i]);
    auto it = flags.find(args[i]);
    if (it == flags.end()) return {std::nullopt, "unknown flag \"" + args[i] + "\""};
    if (i + 1 >= args.size()) return {std::nullopt, args[i] + " needs a value"};
    // A list given on the command line stands in for the file's.
    if (auto list = lists.find(args[i]); list != lists.end() && listed.insert(args[i]).second) list->second->clear();
    // From here args[i] is the value and args[i - 1] its flag, which the messages below rely on.
    const std::string& v = args[++i];
    if (!it->second(v)) return {std::nullopt, "bad value \"" + v + "\" for " + args[i - 1]};
    if (args[i - 1] == "--postgres" && ConninfoHoldsPassword(v))
      out.warnings.push_back("the --postgres connection string holds a password, which every user of this machine "
                             "can read in the process list: put it in the config file (\"postgres-password\"), "
                             "PGPASSFILE or PGPASSWORD instead");
  }
  // The body cap follows the frame cap unless given: a replay the server would play must fit.
  if (given.count("--max-body") == 0) c.maxBodyBytes = BodyBytesFor(c.maxFrames);
  out.config = c;
  return out;
}

}  // namespace sb::server
