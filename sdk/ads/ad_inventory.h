#pragma once
// What the simulated advert networks have to offer: whether adverts fill (after a delay, never, or
// failing to load), how a show ends, and how long a video runs. Read from the build's settings
// and overridden by a front end's --ads mode.
#include <optional>
#include <string>
#include <string_view>

namespace sb {

enum class AdFill { Ready, Never, FailLoad };
enum class AdOutcome { Finish, Skip, FailShow };

struct AdInventory {
  AdFill fill = AdFill::Ready;
  float loadSeconds = 1.0f;  // frame time from a load request to the advert being ready
  AdOutcome outcome = AdOutcome::Finish;
  float videoSeconds = 5.0f;
  // Whether a player answers the advert screen (window); otherwise the outcome answers it.
  bool interactive = false;

  // From the settings adFill, adLoadSeconds, adShowOutcome and adVideoSeconds; a bad value is
  // logged and its default kept.
  static AdInventory FromSettings();
  // One of ready, never, fail-load, fail-show, skip; false for anything else.
  bool ApplyMode(std::string_view mode);
  static constexpr const char* kModes = "ready|never|fail-load|fail-show|skip";
};

}  // namespace sb
