#pragma once
// The leaderboard card's two columns: this machine's runs on the left and the server's on the
// right when a server answers; alone, this machine's column moves to the middle of the card.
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

 protected:
  void Update() override;

 private:
  float applied_ = 0;
};

}  // namespace sb
