/*
 * Registers itself as the service's screen host while enabled, and fills its labels from each page
 * it is handed.
 */
#include "services/leaderboard_screen.h"

#include <cstdio>
#include <ctime>

namespace sb {

void LeaderboardScreen::OnEnable() { InstalledGameServices::Get().SetScreenHost(this); }

void LeaderboardScreen::OnDisable() {
  GameServices& services = InstalledGameServices::Get();
  // Clears the host only if it is still this one, so a screen that registered later is not cut
  // off.
  if (services.screenHost() == this) services.SetScreenHost(nullptr);
}

// The text takes 10 characters and a terminator, which fits the 16 bytes.
std::string LeaderboardScreen::FormatDate(int64_t secondsSinceEpoch) {
  std::time_t t = static_cast<std::time_t>(secondsSinceEpoch);
  std::tm local{};
  localtime_r(&t, &local);
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &local);
  return text;
}

// Each row is rewritten on every call: with ten rows and three runs, the last seven are blanked,
// so no old entries linger. The panel is shown last, already filled.
void LeaderboardScreen::Present(const LeaderboardPage& page) {
  for (size_t i = 0; i < rows.size(); ++i) {
    const Row& row = rows[i];
    bool filled = i < page.top.size();
    row.player->text = filled ? std::to_string(page.top[i].rank) + ". " + page.top[i].player : "";
    row.score->text = filled ? std::to_string(page.top[i].score) : "";
    row.date->text = filled ? FormatDate(page.top[i].time) : "";
  }
  if (page.playerBest)
    playerBestText->text = "Your best: " + std::to_string(page.playerBest->score) + "   Rank: " + std::to_string(page.playerBest->rank);
  else
    playerBestText->text = "No runs yet";
  // An error shows only when there are no runs; without one, the hint to play appears.
  emptyText->text = page.top.empty() ? (page.error.empty() ? "Finish a run to get on the board" : page.error) : "";
  PresentGlobal(page);
  panel->SetActive(true);
}

// The titles and note are optional. When the global board is not shown, its rows are blanked as
// well.
void LeaderboardScreen::PresentGlobal(const LeaderboardPage& page) {
  if (localTitle) localTitle->text = page.globalShown ? "LOCAL" : "";
  if (globalTitle) globalTitle->text = page.globalShown ? "GLOBAL" : "";
  if (globalNote) globalNote->text = page.globalShown ? page.globalNote : "";
  for (size_t i = 0; i < globalRows.size(); ++i) {
    bool filled = page.globalShown && i < page.globalTop.size();
    globalRows[i].player->text = filled ? std::to_string(page.globalTop[i].rank) + ". " + page.globalTop[i].player : "";
    globalRows[i].score->text = filled ? std::to_string(page.globalTop[i].score) : "";
  }
}

}  // namespace sb
