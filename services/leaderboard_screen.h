#pragma once
// The leaderboard drawn in the game: the ten best runs with their dates, and the player's best
// and rank. The game-services backend hands it a page when the leaderboard button is pressed.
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

  void Present(const LeaderboardPage& page) override;
  void PresentGlobal(const LeaderboardPage& page);
  // "YYYY-MM-DD" in local time.
  static std::string FormatDate(int64_t secondsSinceEpoch);

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace sb
