// The browser's backends: JSON-lines analytics and the leaderboard as files of the persisted data
// folder (its runs sent to the shared server when one is set), the Notification API (or the message
// banner), and the Web Share API.
#include "engine/log.h"
#include "engine/settings.h"
#include "frontend/web/browser_notifier.h"
#include "frontend/web/signing/page_key.h"
#include "frontend/web/sdk/services/page_run_sender.h"
#include "sdk/services/json_game_services.h"
#include "frontend/web/web_share_sheet.h"
#include "sdk/services/local_analytics.h"
#include "sdk/services/local_notifications.h"
#include "sdk/services/local_services.h"

namespace sb {
namespace {

// The shared server named in the settings, if any, when the page can key and sign its runs.
std::unique_ptr<RunSender> MakeRunSender(const std::string& player) {
  std::string url = Settings::Get("leaderboardServer");
  if (url.empty()) return nullptr;
  if (!PageRunSender::IsServerUrl(url)) {
    Log::Error("leaderboardServer \"" + url + "\" is not an http(s)://host[:port] address: runs stay on this device");
    return nullptr;
  }
  if (PageKey::PublicKey().empty()) {
    Log::Warning("This browser cannot sign runs: they stay on this device");
    return nullptr;
  }
  Log::Info("Runs are sent to the leaderboard server " + url + " as " + player);
  return std::make_unique<PageRunSender>(url, player);
}

}  // namespace

void LocalServices::MakeBackends(const LocalServicesOptions& options) {
  analytics_ = std::make_unique<LocalAnalytics>(options.dataDir / LocalAnalytics::kFileName);
  std::string player = PageKey::PlayerName(options.dataDir);
  auto leaderboard = std::make_unique<JsonGameServices>(options.dataDir / JsonGameServices::kFileName, player);
  leaderboard->SetRunSender(MakeRunSender(player));
  gameServices_ = std::move(leaderboard);
  notifier_ = std::make_unique<BrowserNotifier>();
  notifications_ = std::make_unique<LocalNotificationStore>(options.dataDir / LocalNotificationStore::kFileName, notifier_.get());
  shareSheet_ = std::make_unique<WebShareSheet>();
}

}  // namespace sb
