#pragma once
// The leaderboard drawn in the game: the ten best runs with their dates, and the player's best
// and rank. The game-services backend hands it a page when the leaderboard button is pressed.
#include <optional>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/ui_text.h"
#include "platform/game_services.h"

namespace sb {

class LeaderboardScreen : public Component, public LeaderboardScreenHost {
 public:
  struct Row {
    Text* player = nullptr;  // rank and name
    Text* score = nullptr;
    Text* date = nullptr;
  };
  GameObject* panel = nullptr;
  std::vector<Row> rows;
  Text* playerBestText = nullptr;
  Text* emptyText = nullptr;
  // The shared server's column, beside the local one.
  struct GlobalRow {
    Text* player = nullptr;
    Text* score = nullptr;
  };
  std::vector<GlobalRow> globalRows;
  Text* localTitle = nullptr;
  Text* globalTitle = nullptr;
  Text* globalNote = nullptr;
  // Says that a row can be tapped to watch its run; empty when no row on the card can be.
  Text* watchHint = nullptr;
  static constexpr const char* kWatchHint = "Tap a run to watch it";

  void Present(const LeaderboardPage& page) override;
  void PresentGlobal(const LeaderboardPage& page);
  // A tapped row: its run is fetched (a GLOBAL row) or read (this machine's best, when its replay
  // is kept here or the server ranks it), then played in the game's view. The card says "loading"
  // meanwhile, and why when it cannot be played.
  void WatchGlobal(size_t row);
  void WatchLocalBest();
  // "YYYY-MM-DD" in local time.
  static std::string FormatDate(int64_t secondsSinceEpoch);

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  void Watch(const std::string& bytes, const std::string& player);
  // A GLOBAL row with its run's id, or this machine's best when its replay is kept or ranked.
  bool AnyRunToWatch() const;
  // Says how watching goes where the player's best is told; "" puts the best back.
  void Say(const std::string& text);

  std::vector<LeaderboardEntry> globalShown_;
  std::optional<LeaderboardEntry> localBest_;
  std::string localBestRunId_;  // the server's id of the player's best, when it ranks it
  std::string bestLine_;
  std::string fetchingRunId_, fetchingPlayer_;  // a run on its way, to watch
};

}  // namespace sb
