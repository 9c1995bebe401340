#pragma once
// Puts a notification on the desktop; false when there is no notification service to take it.
#include <string>

namespace sb {

class DesktopNotifier {
 public:
  virtual ~DesktopNotifier() = default;
  virtual bool Show(const std::string& title, const std::string& body, const std::string& icon) = 0;
};

}  // namespace sb
