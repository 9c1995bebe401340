#pragma once
// Game services for tests: sign-in answers as told, reports and screen requests are recorded.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/game_services.h"

namespace sb {

class FakeGameServices final : public GameServices {
 public:
  void InitializeInstance(const GameServicesConfig&) override { ++initialized; }
  void Activate() override { ++activated; }
  bool IsAuthenticated() const override { return authenticated; }
  void Authenticate(ResultCallback callback) override {
    ++signIns;
    // Set before the callback, so code that asks IsAuthenticated() inside it sees the new state.
    authenticated = signInSucceeds;
    callback(signInSucceeds);
  }
  void ReportScore(int64_t score, const std::string& leaderboardId, ResultCallback callback) override {
    reports.emplace_back(score, leaderboardId);
    callback(true);
  }
  void ShowLeaderboardUI(const std::string& leaderboardId) override {
    shown.push_back(leaderboardId);
    if (LeaderboardScreenHost* host = screenHost()) host->Present(page);
  }

  void FetchRun(const std::string& runId) override { fetches.push_back(runId); }
  std::optional<FetchedRun> TakeFetchedRun() override { return std::exchange(fetched, std::nullopt); }

  bool authenticated = false;
  bool signInSucceeds = true;
  int initialized = 0, activated = 0, signIns = 0;
  std::vector<std::pair<int64_t, std::string>> reports;
  std::vector<std::string> shown;
  LeaderboardPage page;  // what the screen is handed
  std::vector<std::string> fetches;  // the runs asked for, to watch
  std::optional<FetchedRun> fetched;  // handed over at the next look
};

}  // namespace sb
