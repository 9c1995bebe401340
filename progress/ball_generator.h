#pragma once
// Authoring tool for the ball catalogue: gives each record its id, a colour not handed out before
// and a price that rises by 300 every second entry.
#include <cstdint>
#include <vector>

#include "engine/math.h"
#include "progress/ball_data.h"

namespace sb {

class BallGenerator {
 public:
  uint32_t price = 1200;
  std::vector<BallDataPtr> ballDatas;
  // Colours already handed out. A fresh save record's colour (0, 0, 0, 0) counts as handed out
  // from the start: every player owns that look already, so no entry may sell it.
  std::vector<Color> colors{Color{0, 0, 0, 0}};

  // Fills every entry of ballDatas; price and colors carry over, so a second use continues the
  // price steps and avoids the colours already used. Every entry changes, so callers save them all.
  void DoSomething();

 private:
  Color DistinctColor();
  bool Used(const Color& c) const;
};

}  // namespace sb
