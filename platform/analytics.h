#pragma once
// The analytics service the game reports player actions to: a dependency check that answers once,
// asynchronously, and events logged by name with ordered parameters.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/service_slot.h"

namespace sb {

// Outcome of the dependency check; Available is the only success.
enum class DependencyStatus { Available, UnavailableDisabled, UnavailableInvalid, UnavailableMissing, UnavailablePermission, UnavailableOther };

inline const char* DependencyStatusName(DependencyStatus status) {
  switch (status) {
    case DependencyStatus::Available: return "Available";
    case DependencyStatus::UnavailableDisabled: return "UnavailableDisabled";
    case DependencyStatus::UnavailableInvalid: return "UnavailableInvalid";
    case DependencyStatus::UnavailableMissing: return "UnavailableMissing";
    case DependencyStatus::UnavailablePermission: return "UnavailablePermission";
    case DependencyStatus::UnavailableOther: return "UnavailableOther";
  }
  return "UnavailableOther";
}

// One (name, value) pair of an event; a value is a text or a signed 64-bit integer.
struct AnalyticsParameter {
  std::string name;
  std::variant<std::string, int64_t> value;

  AnalyticsParameter(std::string n, std::string text) : name(std::move(n)), value(std::move(text)) {}
  AnalyticsParameter(std::string n, const char* text) : name(std::move(n)), value(std::string(text)) {}
  AnalyticsParameter(std::string n, int64_t number) : name(std::move(n)), value(number) {}
  bool operator==(const AnalyticsParameter&) const = default;
};

// The service's predefined event and parameter names.
namespace analytics_names {
inline constexpr std::string_view kEventSpendVirtualCurrency = "spend_virtual_currency";
inline constexpr std::string_view kEventEarnVirtualCurrency = "earn_virtual_currency";
inline constexpr std::string_view kEventShare = "share";
inline constexpr std::string_view kEventTutorialBegin = "tutorial_begin";
inline constexpr std::string_view kParameterItemName = "item_name";
inline constexpr std::string_view kParameterValue = "value";
inline constexpr std::string_view kParameterVirtualCurrencyName = "virtual_currency_name";
inline constexpr std::string_view kParameterContentType = "content_type";
inline constexpr std::string_view kParameterItemId = "item_id";
}  // namespace analytics_names

class AnalyticsService {
 public:
  using StatusCallback = std::function<void(DependencyStatus)>;
  virtual ~AnalyticsService() = default;

  // Starts the check; the continuation runs once, possibly on another thread.
  virtual void CheckAndFixDependenciesAsync(StatusCallback continuation) = 0;
  // Name of the default app instance (meaningful once the check succeeded).
  virtual std::string DefaultAppName() const = 0;
  virtual void LogEvent(std::string_view name) = 0;
  virtual void LogEvent(std::string_view name, const std::vector<AnalyticsParameter>& parameters) = 0;
};

// Drops everything; the dependency check reports the service turned off, as it is on purpose.
class NoAnalytics final : public AnalyticsService {
 public:
  void CheckAndFixDependenciesAsync(StatusCallback continuation) override { continuation(DependencyStatus::UnavailableDisabled); }
  std::string DefaultAppName() const override { return ""; }
  void LogEvent(std::string_view) override {}
  void LogEvent(std::string_view, const std::vector<AnalyticsParameter>&) override {}
};

using InstalledAnalytics = ServiceSlot<AnalyticsService, NoAnalytics>;

}  // namespace sb
