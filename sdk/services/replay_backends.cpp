// The backends of a re-play. The scene still finds a leaderboard and a reminder store answering as
// they would on a fresh installation (in memory), so its buttons and panels behave as they did
// while the run was recorded; analytics, the share sheet and the desktop notifier are left out, and
// no run poster is made, so nothing leaves the process.
#include "sdk/services/local_notifications.h"
#include "sdk/services/local_services.h"
#include "sdk/services/sqlite_game_services.h"
#include "engine/data_folders.h"

namespace sb {

void LocalServices::MakeReplayBackends() {
  gameServices_ = std::make_unique<SqliteGameServices>(":memory:", "player");
  notifications_ = std::make_unique<LocalNotificationStore>(DataFolders::Data() / LocalNotificationStore::kFileName, nullptr);
}

}  // namespace sb
