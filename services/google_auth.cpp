/*
 * Start activates the service and either shows the leaderboard button at once, when the player is
 * already signed in, or leaves that to the SignIn reply.
 */
#include "services/google_auth.h"

#include "platform/game_services.h"
#include "services/gpgs_ids.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/ref.h"

namespace sb {

void GoogleAuth::OnEnable() {
  leaderboardButton->onClick.AddListener([this] { ShowScoreLeaderboard(); });
}

// Removes every listener on the button, including any added elsewhere.
void GoogleAuth::OnDisable() { leaderboardButton->onClick.RemoveAllListeners(); }

void GoogleAuth::Start() {
  GameServices& services = InstalledGameServices::Get();
  GameServicesConfig config;
  config.debugLogging = true;
  services.InitializeInstance(config);
  services.Activate();
  if (services.IsAuthenticated())
    leaderboardButton->gameObject().SetActive(true);
  else
    SignIn();
}

void GoogleAuth::SignIn() {
  // The reply may come after this component is gone, so the callback tests a Ref instead of
  // capturing this.
  Ref<GoogleAuth> self(this);
  InstalledGameServices::Get().Authenticate([self](bool isSuccess) {
    if (isSuccess && self) self->leaderboardButton->gameObject().SetActive(true);
  });
}

// Static, so a score can be posted without an instance; the result is ignored.
void GoogleAuth::PostScoreToLeaderboard(int score) {
  InstalledGameServices::Get().ReportScore(static_cast<int64_t>(score), GPGSIds::leaderboard_score(), [](bool) {});
}

void GoogleAuth::ShowScoreLeaderboard() {
  Log::Info("Show Leaderboard");
  InstalledGameServices::Get().ShowLeaderboardUI(GPGSIds::leaderboard_score());
}

}  // namespace sb
