#pragma once
// Notifications in the browser: the system's, through the Notification API, where the player has
// allowed them (the page asks at the first tap); else the game's message banner, so a reminder
// that fell due while the page was closed is read on the next visit.
#include "sdk/services/desktop_notifier.h"

namespace sb {

class BrowserNotifier final : public DesktopNotifier {
 public:
  bool Show(const std::string& title, const std::string& body, const std::string& icon) override;
};

}  // namespace sb
