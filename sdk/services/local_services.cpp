/*
 * Creates the session's backends, puts them into the global slots that are still free, and empties
 * those slots again at the end. The slots get plain pointers while this object keeps ownership, so
 * they are cleared in the destructor body, before the members are freed.
 */
#include "sdk/services/local_services.h"

#include "platform/analytics.h"
#include "platform/game_services.h"
#include "platform/notifications.h"
#include "platform/share_sheet.h"
#include "sdk/services/desktop_notifier.h"
#include "sdk/services/local_notifications.h"

namespace sb {

namespace {

template <class Slot, class Backend>
void InstallIfFree(const std::unique_ptr<Backend>& backend) {
  if (!Slot::HasBackend()) Slot::Install(backend.get());
}

template <class Slot, class Backend>
void UninstallIfOurs(const std::unique_ptr<Backend>& backend) {
  // Compares addresses, so a backend that someone else installed stays.
  if (&Slot::Get() == backend.get()) Slot::Install(nullptr);
}

}  // namespace

LocalServices::LocalServices(const LocalServicesOptions& options) {
  MakeBackends(options);
  InstallIfFree<InstalledAnalytics>(analytics_);
  InstallIfFree<InstalledGameServices>(gameServices_);
  InstallIfFree<InstalledNotifications>(notifications_);
  InstallIfFree<InstalledShareSheet>(shareSheet_);
}

LocalServices::~LocalServices() {
  UninstallIfOurs<InstalledAnalytics>(analytics_);
  UninstallIfOurs<InstalledGameServices>(gameServices_);
  UninstallIfOurs<InstalledNotifications>(notifications_);
  UninstallIfOurs<InstalledShareSheet>(shareSheet_);
}

void LocalServices::Frame(std::time_t now) {
  // Tests for a different second, not a later one, so checks go on after the clock is set back.
  if (now == lastCheck_) return;  // once a second of wall clock is enough
  lastCheck_ = now;
  notifications_->DeliverDue(now);
}

}  // namespace sb
