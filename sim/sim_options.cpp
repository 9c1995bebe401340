#include "sim/sim_options.h"

#include <charconv>
#include <cmath>
#include <ctime>
#include <fstream>
#include <type_traits>

#include "engine/number_text.h"

namespace sb {

namespace {

template <class T>
bool ParseNumber(const std::string& text, T& out) {
  if constexpr (std::is_floating_point_v<T>) {
    return text::ParseDouble(text, out);
  } else {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end && !text.empty();
  }
}

}  // namespace

std::optional<int64_t> ParseLocalClock(const std::string& text) {
  int y, mo, d, h, mi, s;
  char extra;
  if (text.size() != 19 || std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &s, &extra) != 6)
    return std::nullopt;
  if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 59 || h < 0 || mi < 0 || s < 0)
    return std::nullopt;
  std::tm tm{};
  tm.tm_year = y - 1900;
  tm.tm_mon = mo - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = mi;
  tm.tm_sec = s;
  tm.tm_isdst = -1;
  std::time_t t = std::mktime(&tm);
  if (t == static_cast<std::time_t>(-1) || tm.tm_mday != d) return std::nullopt;
  return static_cast<int64_t>(t);
}

namespace {

// Reads a script of one value a line (blank lines and # comments skipped); accept turns a trimmed
// line into a value, or answers false, and the error then names the flag, the file and the line.
template <class Accept>
bool ReadScript(const char* flag, const std::string& path, const char* expected, std::string& error, Accept&& accept) {
  std::ifstream in(path);
  if (!in) {
    error = std::string(flag) + ": cannot read " + path;
    return false;
  }
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    size_t a = line.find_first_not_of(" \t\r");
    if (a == std::string::npos || line[a] == '#') continue;
    size_t b = line.find_last_not_of(" \t\r");
    if (!accept(line.substr(a, b - a + 1))) {
      error = std::string(flag) + ": " + path + " line " + std::to_string(number) + ": expected " + expected +
              ", got \"" + line + "\"";
      return false;
    }
  }
  return true;
}

}  // namespace

bool ReadTapFrames(const std::string& path, std::set<int64_t>& out, std::string& error) {
  return ReadScript("--taps", path, "a frame number (1 or more)", error, [&](const std::string& text) {
    int64_t frame;
    if (!ParseNumber(text, frame) || frame < 1) return false;
    out.insert(frame);
    return true;
  });
}

bool ReadFrameTimes(const std::string& path, std::vector<double>& out, std::string& error) {
  return ReadScript("--dt-file", path, "seconds between 0 and 1", error, [&](const std::string& text) {
    double dt;
    if (!ParseNumber(text, dt) || !(dt > 0) || dt > 1) return false;
    out.push_back(dt);
    return true;
  });
}

SimParse ParseSimOptions(const std::vector<std::string>& args) {
  SimOptions o;
  auto fail = [](std::string message) { return SimParse{std::nullopt, std::move(message)}; };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& flag = args[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) return false;
      out = args[++i];
      return true;
    };
    std::string v;
    if (flag == "--play") {
      o.play = true;
    } else if (flag == "--autoplay") {
      o.play = o.autoplay = true;
    } else if (flag == "--until-dead") {
      o.untilDead = true;
    } else if (flag == "--retry") {
      o.retry = true;
    } else if (flag == "--seed") {
      int32_t seed;
      if (!value(v) || !ParseNumber(v, seed)) return fail("--seed needs an integer, got \"" + v + "\"");
      o.seed = seed;
    } else if (flag == "--clock") {
      if (!value(v) || !ParseLocalClock(v)) return fail("--clock needs YYYY-MM-DDTHH:MM:SS, got \"" + v + "\"");
      o.clock = v;
    } else if (flag == "--frames") {
      int64_t n;
      if (!value(v) || !ParseNumber(v, n) || n < 1) return fail("--frames needs a positive integer, got \"" + v + "\"");
      o.frames = n;
    } else if (flag == "--dt") {
      double dt;
      if (!value(v) || !ParseNumber(v, dt) || !(dt > 0) || dt > 1 || !std::isfinite(dt))
        return fail("--dt needs seconds between 0 and 1, got \"" + v + "\"");
      o.dt = dt;
    } else if (flag == "--data-dir") {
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
    } else if (flag == "--trace") {
      if (!value(v) || v.empty()) return fail("--trace needs a file");
      o.traceFile = v;
    } else {
      return fail("unknown flag \"" + flag + "\" (see switchback --help)");
    }
  }
  if (o.autoplay && o.tapsFile) return fail("--autoplay and --taps cannot be used together");
  if (o.dtFile) {
    std::string error;
    if (!ReadFrameTimes(*o.dtFile, o.frameTimes, error)) return fail(error);
  }
  if (o.tapsFile) {
    std::string error;
    if (!ReadTapFrames(*o.tapsFile, o.tapFrames, error)) return fail(error);
  }
  return {o, ""};
}

}  // namespace sb
