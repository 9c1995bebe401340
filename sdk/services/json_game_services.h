#pragma once
// Game services in the browser: the page's one player is signed in, each score report is a row
// (leaderboard, player, score, time) of a small JSON file in the persisted data folder, and the
// leaderboard page is the ten best runs with the player's best and its rank, beside the shared
// server's top ten when a run sender is set.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/game_services.h"
#include "engine/json_record.h"
#include "sdk/services/global_board.h"

namespace sb {

class JsonGameServices final : public GameServices {
 public:
  static constexpr const char* kFileName = "leaderboard.json";
  // Only the best rows of each leaderboard are kept, so the file stays small however long one plays.
  static constexpr size_t kKeptRows = 100;

  struct Run {
    std::string leaderboard, player;
    int32_t score = 0;
    double time = 0;  // seconds since the epoch
    template <class V>
    void VisitFields(V& v) {
      v("leaderboard", leaderboard);
      v("player", player);
      v("score", score);
      v("time", time);
    }
  };
  struct File {
    std::vector<Run> runs;
    template <class V>
    void VisitFields(V& v) {
      v("runs", runs);
    }
  };

  // A bad file is logged and kept aside; the table then starts empty.
  JsonGameServices(std::filesystem::path file, std::string playerName);

  void InitializeInstance(const GameServicesConfig& config) override { debugLogging_ = config.debugLogging; }
  void Activate() override { active_ = true; }
  bool IsAuthenticated() const override { return authenticated_; }
  void Authenticate(ResultCallback callback) override;
  void ReportScore(int64_t score, const std::string& leaderboardId, ResultCallback callback) override;
  void ShowLeaderboardUI(const std::string& leaderboardId) override;
  void SubmitRun(const std::string& replayBytes) override;
  void FetchRun(const std::string& runId) override;
  std::optional<FetchedRun> TakeFetchedRun() override;

  // Where finished runs go to be ranked, and whose board the GLOBAL column shows.
  void SetRunSender(std::unique_ptr<RunSender> sender) { sender_ = std::move(sender); }

  LeaderboardPage LoadPage(const std::string& leaderboardId, int count) const;

 private:
  std::filesystem::path path_;
  std::string player_;
  File file_;
  bool active_ = false;
  bool authenticated_ = false;
  bool debugLogging_ = false;
  std::unique_ptr<RunSender> sender_;
};

}  // namespace sb
