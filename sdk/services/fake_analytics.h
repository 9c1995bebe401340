#pragma once
// Analytics for tests: the dependency check waits until the test answers it, and events are recorded.
#include <string>
#include <vector>

#include "platform/analytics.h"

namespace sb {

class FakeAnalytics final : public AnalyticsService {
 public:
  struct Logged {
    std::string name;
    std::vector<AnalyticsParameter> parameters;
    bool operator==(const Logged&) const = default;
  };

  void CheckAndFixDependenciesAsync(StatusCallback continuation) override { pending_ = std::move(continuation); }
  std::string DefaultAppName() const override { return "[DEFAULT]"; }
  void LogEvent(std::string_view name) override { events.push_back({std::string(name), {}}); }
  void LogEvent(std::string_view name, const std::vector<AnalyticsParameter>& parameters) override {
    events.push_back({std::string(name), parameters});
  }

  bool checkStarted() const { return static_cast<bool>(pending_); }
  // Completes the check as the service would, on the caller's thread.
  void Answer(DependencyStatus status) {
    StatusCallback continuation = std::move(pending_);
    pending_ = {};
    if (continuation) continuation(status);
  }

  std::vector<Logged> events;

 private:
  StatusCallback pending_;
};

}  // namespace sb
