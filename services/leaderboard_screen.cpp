/*
 * Fills the leaderboard card from a page of results and plays a chosen run from it. While enabled,
 * the screen is registered as the game services' host; Present copies a page into the texts and
 * keeps the entries a later tap will need. A tap either plays a replay kept on this machine or
 * requests one and remembers its id, and Update then polls until the answer for that id comes.
 * Both ways end in Watch.
 */
#include "services/leaderboard_screen.h"

#include <cstdio>
#include <ctime>

#include "platform/run_viewer.h"

namespace sb {

namespace {

// A line of the card, from the lower-case words the services and the viewer give.
std::string Sentence(std::string text) {
  // Empty text passes through unchanged, so an empty refusal in Watch reaches Say as "" and the
  // best line comes back.
  if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
  return text;
}

}  // namespace

void LeaderboardScreen::OnEnable() { InstalledGameServices::Get().SetScreenHost(this); }

void LeaderboardScreen::OnDisable() {
  GameServices& services = InstalledGameServices::Get();
  // Another screen may have registered itself since; its registration must not be wiped.
  if (services.screenHost() == this) services.SetScreenHost(nullptr);
}

std::string LeaderboardScreen::FormatDate(int64_t secondsSinceEpoch) {
  std::time_t t = static_cast<std::time_t>(secondsSinceEpoch);
  std::tm local{};
  localtime_r(&t, &local);
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &local);
  return text;
}

void LeaderboardScreen::Present(const LeaderboardPage& page) {
  // Rows past the end of the page are blanked, or names from an earlier, longer page would stay on
  // the card. All three texts of a row must be set, as they are used without a null check.
  for (size_t i = 0; i < rows.size(); ++i) {
    const Row& row = rows[i];
    bool filled = i < page.top.size();
    row.player->text = filled ? std::to_string(page.top[i].rank) + ". " + page.top[i].player : "";
    row.score->text = filled ? std::to_string(page.top[i].score) : "";
    row.date->text = filled ? FormatDate(page.top[i].time) : "";
  }
  if (page.playerBest)
    bestLine_ = "Your best: " + std::to_string(page.playerBest->score) + "   Rank: " + std::to_string(page.playerBest->rank);
  else
    bestLine_ = "No runs yet";
  // Has to follow the choice of bestLine_, which is what an empty text displays.
  Say("");
  localBest_ = page.top.empty() ? std::nullopt : std::optional(page.top.front());
  localBestRunId_.clear();
  // The local best carries no server id of its own here, so it is matched by player name and
  // score: a local best of 1200 takes the id of that player's global entry with 1200. With several
  // matches the last one wins.
  for (const LeaderboardEntry& e : page.globalTop)
    if (localBest_ && page.playerBest && e.player == page.playerBest->player && e.score == localBest_->score)
      localBestRunId_ = e.runId;
  emptyText->text = page.top.empty() ? (page.error.empty() ? "Finish a run to get on the board" : page.error) : "";
  PresentGlobal(page);
  // Comes after PresentGlobal because AnyRunToWatch reads globalShown_ as well as the local best
  // and its id.
  if (watchHint) watchHint->text = AnyRunToWatch() ? kWatchHint : "";
  panel->SetActive(true);
}

void LeaderboardScreen::PresentGlobal(const LeaderboardPage& page) {
  if (localTitle) localTitle->text = page.globalShown ? "LOCAL" : "";
  if (globalTitle) globalTitle->text = page.globalShown ? "GLOBAL" : "";
  if (globalNote) globalNote->text = page.globalShown ? page.globalNote : "";
  // Emptied when the column is hidden, so WatchGlobal finds no entry from an earlier page.
  globalShown_ = page.globalShown ? page.globalTop : std::vector<LeaderboardEntry>();
  for (size_t i = 0; i < globalRows.size(); ++i) {
    bool filled = page.globalShown && i < page.globalTop.size();
    globalRows[i].player->text = filled ? std::to_string(page.globalTop[i].rank) + ". " + page.globalTop[i].player : "";
    globalRows[i].score->text = filled ? std::to_string(page.globalTop[i].score) : "";
  }
}

bool LeaderboardScreen::AnyRunToWatch() const {
  const RunViewer& viewer = InstalledRunViewer::Get();
  if (!viewer.CanWatch()) return false;
  for (const LeaderboardEntry& e : globalShown_)
    if (!e.runId.empty()) return true;
  return localBest_ && (!localBestRunId_.empty() || viewer.KeptBest(localBest_->score));
}

void LeaderboardScreen::Say(const std::string& text) {
  if (playerBestText) playerBestText->text = text.empty() ? bestLine_ : text;
}

void LeaderboardScreen::WatchGlobal(size_t row) {
  RunViewer& viewer = InstalledRunViewer::Get();
  if (row >= globalShown_.size() || globalShown_[row].runId.empty() || !viewer.CanWatch()) return;
  viewer.Asked();
  fetchingRunId_ = globalShown_[row].runId;
  fetchingPlayer_ = globalShown_[row].player;
  Say("Loading " + fetchingPlayer_ + "'s run...");
  InstalledGameServices::Get().FetchRun(fetchingRunId_);
}

void LeaderboardScreen::WatchLocalBest() {
  RunViewer& viewer = InstalledRunViewer::Get();
  if (!localBest_ || !viewer.CanWatch()) return;
  // A replay kept here is played at once; the server is asked only when there is none.
  if (std::optional<std::string> kept = viewer.KeptBest(localBest_->score)) {
    viewer.Asked();
    return Watch(*kept, localBest_->player);
  }
  if (localBestRunId_.empty()) return Say("This run's replay is not kept");
  viewer.Asked();
  fetchingRunId_ = localBestRunId_;
  fetchingPlayer_ = localBest_->player;
  Say("Loading your run...");
  InstalledGameServices::Get().FetchRun(fetchingRunId_);
}

// Only while a run is on its way: what the server sent is taken and played, or why not is said.
void LeaderboardScreen::Update() {
  if (fetchingRunId_.empty()) return;
  std::optional<FetchedRun> fetched = InstalledGameServices::Get().TakeFetchedRun();
  // An answer for another run is taken and dropped. If the player taps a second row while the
  // first is loading, the id has changed, and the first answer no longer matches.
  if (!fetched || fetched->runId != fetchingRunId_) return;
  // Cleared before the outcome is handled, so polling stops on an error as well.
  fetchingRunId_.clear();
  if (!fetched->error.empty()) return Say(Sentence(fetched->error));
  Watch(fetched->bytes, fetchingPlayer_);
}

void LeaderboardScreen::Watch(const std::string& bytes, const std::string& player) {
  std::string refusal = InstalledRunViewer::Get().Watch(bytes, player);
  Say(Sentence(refusal));
}

}  // namespace sb
