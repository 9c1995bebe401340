#pragma once
// Analytics kept on this machine: each event becomes one JSON line (name, parameters in order,
// time) appended to a file in the data folder. Nothing leaves the machine.
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

#include "platform/analytics.h"
#include "engine/file_system.h"

namespace sb {

class LocalAnalytics final : public AnalyticsService {
 public:
  static constexpr const char* kFileName = "analytics.jsonl";

  explicit LocalAnalytics(std::filesystem::path file);
  ~LocalAnalytics() override;
  LocalAnalytics(const LocalAnalytics&) = delete;

  // Checks on a worker thread that the file can be appended to.
  void CheckAndFixDependenciesAsync(StatusCallback continuation) override;
  std::string DefaultAppName() const override { return "[DEFAULT]"; }
  void LogEvent(std::string_view name) override;
  void LogEvent(std::string_view name, const std::vector<AnalyticsParameter>& parameters) override;

  // "name count" per event, most frequent first, and a count of unreadable lines; false when the
  // file cannot be read (problem, when given, says why in a few words).
  static bool Summarize(const std::filesystem::path& file, std::string& out, std::string* problem = nullptr);

 private:
  void Append(const std::string& line);
  std::filesystem::path file_;
  std::thread worker_;
  bool reportedFailure_ = false;
};

}  // namespace sb
