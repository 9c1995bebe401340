#pragma once
// Game services on this machine: the local desktop user signs in, each score report is a row of
// a SQLite table of runs (player, score, time) in the data folder, and the leaderboard page is the
// ten best runs with the player's best and its rank.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/game_services.h"

struct sqlite3;

namespace sb {
class RunPoster;
}

namespace sb {

class SqliteGameServices final : public GameServices {
 public:
  static constexpr const char* kFileName = "leaderboard.sqlite";
  static constexpr int kSchemaVersion = 1;
  // How long the last writes wait for another connection's lock as the game closes. While it
  // plays nothing waits (a frame would freeze): a score that meets a lock is kept and stored at the
  // next report or look at the board.
  static constexpr int kClosingWaitMs = 2000;
  // Scores kept while the file cannot take them; past this the oldest go.
  static constexpr size_t kMaxUnstored = 100;

  // An unusable database file is logged, kept aside and replaced by a fresh one; if even that
  // fails the scores live in memory for this launch. A file another game holds (busy, locked) is
  // shared: never taken for a damaged one, and read again when free.
  SqliteGameServices(std::filesystem::path file, std::string playerName);
  ~SqliteGameServices() override;
  SqliteGameServices(const SqliteGameServices&) = delete;

  void InitializeInstance(const GameServicesConfig& config) override;
  void Activate() override { active_ = true; }
  bool IsAuthenticated() const override { return authenticated_; }
  void Authenticate(ResultCallback callback) override;
  void ReportScore(int64_t score, const std::string& leaderboardId, ResultCallback callback) override;
  void ShowLeaderboardUI(const std::string& leaderboardId) override;
  void SubmitRun(const std::string& replayBytes) override;
  void FetchRun(const std::string& runId) override;
  std::optional<FetchedRun> TakeFetchedRun() override;

  // Runs go to a shared server too, and its top ten joins the page.
  void SetRunPoster(std::unique_ptr<RunPoster> poster);

  LeaderboardPage LoadPage(const std::string& leaderboardId, int count);
  const std::string& playerName() const { return player_; }

  // The desktop user's login name (passwd entry, else $USER), or "player".
  static std::string LocalPlayerName();

 private:
  enum class OpenResult { Ok, Busy, Unusable };
  OpenResult Open();
  bool Migrate();
  // The schema, checked again where another game held the file when this one opened it.
  bool Ready();
  bool Exec(const char* sql);
  // Stores the kept scores in one transaction; false (and they stay kept) when the file cannot take them.
  bool StoreUnstored();
  struct Score {
    std::string leaderboardId;
    int64_t score;
    int64_t time;
  };
  std::vector<Score> unstored_;  // oldest first
  bool unstoredSaid_ = false;  // the line that scores wait has been logged since the last stored
  std::filesystem::path file_;
  std::string player_;
  sqlite3* db_ = nullptr;
  bool migrated_ = false;
  bool busy_ = false;  // the last statement found the file locked by another connection
  std::unique_ptr<RunPoster> poster_;
  bool active_ = false;
  bool authenticated_ = false;
  bool debugLogging_ = false;
};

}  // namespace sb
