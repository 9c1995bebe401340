#include "frontend/text_stack.h"

namespace sb {

TextStack::Box TextStack::Place(Box box) {
  // Lifting off one box can land on another placed earlier: look again until none is covered.
  for (bool moved = true; moved;) {
    moved = false;
    for (const Box& p : placed_) {
      bool covers = box.left < p.right && p.left < box.right && box.top < p.bottom && p.top < box.bottom;
      if (!covers) continue;
      float lift = box.bottom - p.top;
      box.top -= lift;
      box.bottom -= lift;
      moved = true;
    }
  }
  placed_.push_back(box);
  return box;
}

}  // namespace sb
