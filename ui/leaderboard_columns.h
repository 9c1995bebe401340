#pragma once
// The leaderboard card's two columns: this machine's runs on the left and the server's on the
// right when a server answers; alone, this machine's column moves to the middle of the card.
// A row of this machine's holds the name with the date beneath; where the two lines, raised to
// the smallest readable size, would not fit one row (a phone held sideways), the dates are left
// out rather than drawn over the names.
#include <vector>

#include "engine/component.h"
#include "engine/ui_rect_transform.h"
#include "engine/ui_text.h"

namespace sb {

class LeaderboardColumns : public Component {
 public:
  Text* globalTitle = nullptr;  // empty while no server's column is shown
  std::vector<RectTransform*> localColumn;
  float aloneShift = 0;  // canvas units to the right
  std::vector<Text*> dates;
  float rowStep = 0;       // canvas units from one row to the next
  float nameFontSize = 0;  // of the line above each date

 protected:
  void Update() override;

 private:
  void ShowDatesWhereTheyFit();
  float applied_ = 0;
};

}  // namespace sb
