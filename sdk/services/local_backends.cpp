// The desktop's backends: JSON-lines analytics, a SQLite leaderboard, D-Bus notifications and a
// share sheet that files pictures away.
#include "sdk/services/dbus_desktop_notifier.h"
#include "sdk/services/desktop_share_sheet.h"
#include "sdk/services/local_analytics.h"
#include "sdk/services/local_notifications.h"
#include "sdk/services/local_services.h"
#include "sdk/services/sqlite_game_services.h"

namespace sb {

void LocalServices::MakeBackends(const LocalServicesOptions& options) {
  analytics_ = std::make_unique<LocalAnalytics>(options.dataDir / LocalAnalytics::kFileName);
  gameServices_ = std::make_unique<SqliteGameServices>(options.dataDir / SqliteGameServices::kFileName,
                                                       SqliteGameServices::LocalPlayerName());
  notifier_ = std::make_unique<DbusDesktopNotifier>();
  notifications_ = std::make_unique<LocalNotificationStore>(options.dataDir / LocalNotificationStore::kFileName, notifier_.get());
  Clipboard* clipboard = InstalledClipboard::HasBackend() ? &InstalledClipboard::Get() : nullptr;
  shareSheet_ = std::make_unique<DesktopShareSheet>(DesktopShareSheet::DefaultPicturesFolder(), clipboard, options.openSharedFolder);
}

}  // namespace sb
