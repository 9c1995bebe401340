/*
 * Writes each event to the file as one JSON object per line, and reads such a file back as a table
 * of counts. The start-up check runs on a worker that only tests whether the file can be appended
 * to. LogEvent neither waits for that check nor looks at its result, so events logged earlier are
 * written too. Summarize is static and shares nothing with a live object but the line format.
 */
#include "sdk/services/local_analytics.h"

#include <algorithm>
#include <map>
#include <system_error>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/file_system.h"
#include "engine/log.h"
#include "engine/time.h"
#include "engine/world.h"

namespace sb {

LocalAnalytics::LocalAnalytics(std::filesystem::path file) : file_(std::move(file)) {}

LocalAnalytics::~LocalAnalytics() {
  // Destroying a joinable std::thread ends the program, so a check still running is waited for.
  if (worker_.joinable()) worker_.join();
}

void LocalAnalytics::CheckAndFixDependenciesAsync(StatusCallback continuation) {
  // Assigning over a joinable thread would also end the program; a second check waits for the
  // first.
  if (worker_.joinable()) worker_.join();
  // The worker gets its own copy of the path and does not touch this object.
  std::filesystem::path file = file_;
  auto check = [file, continuation = std::move(continuation)] {
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    // Appending an empty text tries the permission without adding an event. The continuation runs
    // on the worker, or inside this call in the browser build.
    continuation(files::Append(file, "") ? DependencyStatus::Available : DependencyStatus::UnavailablePermission);
  };
#ifdef __EMSCRIPTEN__
  check();  // a page has no threads to start
#else
  worker_ = std::thread(InThisWorld(std::move(check)));
#endif
}

void LocalAnalytics::LogEvent(std::string_view name) { LogEvent(name, {}); }

void LocalAnalytics::LogEvent(std::string_view name, const std::vector<AnalyticsParameter>& parameters) {
  nlohmann::ordered_json line;
  line["name"] = std::string(name);
  // Made an object explicitly, so an event without parameters has {} and not null.
  nlohmann::ordered_json params = nlohmann::ordered_json::object();
  for (const AnalyticsParameter& p : parameters)
    std::visit([&](const auto& value) { params[p.name] = value; }, p.value);
  line["parameters"] = std::move(params);
  line["time"] = static_cast<int64_t>(Time::WallClockSeconds());
  // Bytes that are not UTF-8 are replaced, where the default handler would throw. An indent of -1
  // keeps the event on one line, which Summarize relies on.
  Append(line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

void LocalAnalytics::Append(const std::string& line) {
  std::error_code ec;
  std::filesystem::create_directories(file_.parent_path(), ec);  // an event may come before the check made it
  std::string problem;
  // The flag is not cleared again, so a full disk gives one log line and not one per event.
  if (!files::Append(file_, line + '\n', &problem) && !reportedFailure_) {
    Log::Error("Analytics: cannot append to " + file_.string() + " (" + problem + ")");
    reportedFailure_ = true;
  }
}

bool LocalAnalytics::Summarize(const std::filesystem::path& file, std::string& out, std::string* problem) {
  std::optional<std::string> text = files::ReadAll(file, files::kMaxReadBytes, problem);
  // On failure out keeps what it held.
  if (!text) return false;
  std::map<std::string, int> counts;
  int unreadable = 0;
  size_t start = 0;
  while (start < text->size()) {
    size_t end = text->find('\n', start);
    // A last line without a newline is still read; start then passes the end and the loop stops.
    if (end == std::string::npos) end = text->size();
    std::string_view line(text->data() + start, end - start);
    start = end + 1;
    if (line.empty()) continue;
    auto event = nlohmann::json::parse(line, nullptr, false);
    if (event.is_discarded() || !event.is_object() || !event.contains("name") || !event["name"].is_string()) {
      ++unreadable;
      continue;
    }
    ++counts[event["name"].get<std::string>()];
  }
  std::vector<std::pair<std::string, int>> sorted(counts.begin(), counts.end());
  // The map hands names over in alphabetical order and the stable sort keeps it among equal
  // counts: a 2, b 5, c 2 becomes b 5, a 2, c 2.
  std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  out.clear();
  for (const auto& [name, count] : sorted) out += name + " " + std::to_string(count) + "\n";
  if (sorted.empty()) out += "no events\n";
  if (unreadable) out += "unreadable lines " + std::to_string(unreadable) + "\n";
  return true;
}

}  // namespace sb
