#pragma once
// The desktop's notification service (org.freedesktop.Notifications) on the session bus.
#include "sdk/services/desktop_notifier.h"

namespace sb {

class DbusDesktopNotifier final : public DesktopNotifier {
 public:
  // Uses the session bus named by DBUS_SESSION_BUS_ADDRESS or $XDG_RUNTIME_DIR/bus; never starts one.
  bool Show(const std::string& title, const std::string& body, const std::string& icon) override;
};

}  // namespace sb
