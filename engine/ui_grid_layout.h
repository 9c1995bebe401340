#pragma once
// Lays the children of its object out in a grid of fixed cells, row by row, in child order.
#include "engine/component.h"
#include "engine/math.h"

namespace sb {

class GridLayoutGroup : public Component {
 public:
  Vec2 cellSize{200, 200};
  Vec2 spacing{20, 20};
  int columns = 3;
  float paddingTop = 20;

  // Places the active children; run by the front end before drawing and by tests.
  void Arrange();
};

}  // namespace sb
