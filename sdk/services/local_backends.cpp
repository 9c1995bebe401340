// The desktop's backends: JSON-lines analytics, a SQLite leaderboard, D-Bus notifications and a
// share sheet that files pictures away.
#include "sdk/services/dbus_desktop_notifier.h"
#include "sdk/services/desktop_share_sheet.h"
#include "sdk/services/local_analytics.h"
#include "sdk/services/local_notifications.h"
#include "sdk/services/local_services.h"
#include "sdk/services/notification_courier.h"
#include "sdk/services/run_poster.h"
#include "sdk/services/sqlite_game_services.h"
#include "engine/file_system.h"
#include "engine/log.h"
#include "engine/settings.h"

namespace sb {
namespace {

// The shared server named in the settings, if any; runs stay on this machine otherwise.
std::unique_ptr<RunPoster> MakeRunPoster(const std::filesystem::path& dataDir, const PlayerNameChoice& player) {
  std::string url = Settings::Get("leaderboardServer");
  if (url.empty()) {
    Log::Info("No leaderboard server set: the leaderboard is this machine's only");
    return nullptr;
  }
  if (!RunPoster::ParseUrl(url)) {
    Log::Error("leaderboardServer \"" + url + "\" is not an http:// or https://host:port address: runs stay on this machine");
    return nullptr;
  }
  Log::Info("Runs are sent to the leaderboard server " + url);
  RunPosterOptions options{url, dataDir / RunPoster::kFileName, player.name};
  options.nameRefusal = player.refusal;
  return std::make_unique<RunPoster>(std::move(options));
}

}  // namespace

void LocalServices::MakeBackends(const LocalServicesOptions& options) {
  // A re-play keeps its data in memory: it is a recording played again, not the player's game.
  if (files::InMemory(options.dataDir)) return MakeReplayBackends();
  analytics_ = std::make_unique<LocalAnalytics>(options.dataDir / LocalAnalytics::kFileName);
  PlayerNameChoice player = RunPoster::PlayerName(options.dataDir);
  auto leaderboard = std::make_unique<SqliteGameServices>(options.dataDir / SqliteGameServices::kFileName, player.name);
  leaderboard->SetRunPoster(MakeRunPoster(options.dataDir, player));
  gameServices_ = std::move(leaderboard);
  notifier_ = std::make_unique<NotificationCourier>(std::make_unique<DbusDesktopNotifier>());
  notifications_ = std::make_unique<LocalNotificationStore>(options.dataDir / LocalNotificationStore::kFileName, notifier_.get());
  Clipboard* clipboard = InstalledClipboard::HasBackend() ? &InstalledClipboard::Get() : nullptr;
  shareSheet_ = std::make_unique<DesktopShareSheet>(DesktopShareSheet::DefaultPicturesFolder(), clipboard, options.openSharedFolder);
}

}  // namespace sb
