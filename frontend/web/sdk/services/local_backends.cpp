// The browser's backends: JSON-lines analytics and the leaderboard as files of the persisted data
// folder, the Notification API (or the message banner), and the Web Share API.
#include "frontend/web/browser_notifier.h"
#include "sdk/services/json_game_services.h"
#include "frontend/web/web_share_sheet.h"
#include "sdk/services/local_analytics.h"
#include "sdk/services/local_notifications.h"
#include "sdk/services/local_services.h"

namespace sb {

void LocalServices::MakeBackends(const LocalServicesOptions& options) {
  analytics_ = std::make_unique<LocalAnalytics>(options.dataDir / LocalAnalytics::kFileName);
  gameServices_ = std::make_unique<JsonGameServices>(options.dataDir / JsonGameServices::kFileName, "player");
  notifier_ = std::make_unique<BrowserNotifier>();
  notifications_ = std::make_unique<LocalNotificationStore>(options.dataDir / LocalNotificationStore::kFileName, notifier_.get());
  shareSheet_ = std::make_unique<WebShareSheet>();
}

}  // namespace sb
