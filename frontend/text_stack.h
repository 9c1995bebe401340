#pragma once
// Keeps the floating pickup texts of one frame apart on screen: each box placed is lifted above
// every box placed before it that it would cover. Drawing only: where the game keeps its text
// objects does not change, so a run and its re-play compute the same with or without it.
#include <vector>

namespace sb {

class TextStack {
 public:
  struct Box {
    float left, top, right, bottom;  // pixels, y down
  };
  void Clear() { placed_.clear(); }
  // The box where it may be drawn: as given, or lifted clear of those placed before.
  Box Place(Box box);

 private:
  std::vector<Box> placed_;
};

}  // namespace sb
