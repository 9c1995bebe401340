#include "sdk/services/json_game_services.h"

#include <algorithm>
#include <cstdint>

#include "engine/json_file.h"
#include "engine/log.h"
#include "engine/time.h"

namespace sb {
namespace {

// Best first; of equal scores the earlier run ranks higher.
bool Better(const JsonGameServices::Run& a, const JsonGameServices::Run& b) {
  return a.score != b.score ? a.score > b.score : a.time < b.time;
}

}  // namespace

JsonGameServices::JsonGameServices(std::filesystem::path file, std::string playerName)
    : path_(std::move(file)), player_(std::move(playerName)) {
  ReadJsonFile(path_, file_);
  // Best first from here on, whatever order the file had.
  std::stable_sort(file_.runs.begin(), file_.runs.end(), Better);
}

void JsonGameServices::Authenticate(ResultCallback callback) {
  authenticated_ = !player_.empty();
  if (debugLogging_) Log::Info("Game services: " + (authenticated_ ? "signed in as " + player_ : std::string("no local player")));
  callback(authenticated_);
}

void JsonGameServices::ReportScore(int64_t score, const std::string& leaderboardId, ResultCallback callback) {
  Run run{leaderboardId, player_, static_cast<int32_t>(std::clamp<int64_t>(score, 0, INT32_MAX)),
          static_cast<double>(Time::WallClockSeconds())};
  auto& runs = file_.runs;
  runs.insert(std::upper_bound(runs.begin(), runs.end(), run, Better), run);
  // Past the kept rows of this leaderboard, its worst runs go (a player's best is never among them
  // unless it is worse than all the kept ones).
  size_t seen = 0;
  std::erase_if(runs, [&](const Run& r) { return r.leaderboard == leaderboardId && ++seen > kKeptRows; });
  bool ok = WriteJsonFile(path_, file_);
  if (!ok)
    Log::Error("Leaderboard: the score " + std::to_string(score) + " could not be stored");
  else if (debugLogging_)
    Log::Info("Game services: score " + std::to_string(score) + " reported to " + leaderboardId);
  callback(ok);
}

LeaderboardPage JsonGameServices::LoadPage(const std::string& leaderboardId, int count) const {
  LeaderboardPage page;
  page.leaderboardId = leaderboardId;
  int rank = 0;
  for (const Run& r : file_.runs) {
    if (r.leaderboard != leaderboardId) continue;
    ++rank;
    if (static_cast<int>(page.top.size()) < count) page.top.push_back({rank, r.player, r.score, static_cast<int64_t>(r.time)});
    if (!page.playerBest && r.player == player_) {
      // Its rank counts only the runs that scored more, as ties share the better place.
      int above = static_cast<int>(std::count_if(file_.runs.begin(), file_.runs.end(), [&](const Run& o) {
        return o.leaderboard == leaderboardId && o.score > r.score;
      }));
      page.playerBest = LeaderboardEntry{above + 1, r.player, r.score, static_cast<int64_t>(r.time)};
    }
  }
  return page;
}

void JsonGameServices::ShowLeaderboardUI(const std::string& leaderboardId) {
  LeaderboardScreenHost* host = screenHost();
  if (!host) return;
  LeaderboardPage page = LoadPage(leaderboardId, 10);
  if (sender_) {
    ShowGlobalBoard(sender_->Board(), page);
    sender_->RetryNow();  // fresher for the next look
  }
  host->Present(page);
}

void JsonGameServices::SubmitRun(const std::string& replayBytes) {
  if (sender_) sender_->Submit(replayBytes);
}

void JsonGameServices::FetchRun(const std::string& runId) {
  if (sender_) return sender_->FetchReplay(runId);
  GameServices::FetchRun(runId);
}

std::optional<FetchedRun> JsonGameServices::TakeFetchedRun() {
  return sender_ ? sender_->TakeFetchedReplay() : GameServices::TakeFetchedRun();
}

}  // namespace sb
