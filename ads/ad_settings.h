#pragma once
// The advert ids of the build. A missing or empty id is reported once (one error line naming the
// setting) and gives "", which the caller takes as "this advert is absent".
#include <string>
#include <string_view>

namespace sb {

class AdSettings {
 public:
  static std::string Id(std::string_view key);
  // The adTestMode setting: "true" or "false"; anything else is reported once and reads as false.
  static bool TestMode();
  // Forgets which empty ids were reported; a session calls it when it loads the settings.
  static void ForgetReports();
};

}  // namespace sb
