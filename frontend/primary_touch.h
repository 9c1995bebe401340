#pragma once
// Which finger is the press: the first touch down while none is held. Later fingers neither move
// nor end it; lifting or cancelling that first one releases it. Feeds an InputCollector.
#include "frontend/input_collector.h"

namespace sb {

class PrimaryTouch {
 public:
  explicit PrimaryTouch(InputCollector& input) : input_(input) {}

  // Positions are in pixels of the drawing buffer.
  void Down(long id, float x, float y);
  void Move(long id, float x, float y);
  // A lift or a cancel (the system took the touch).
  void Up(long id, float x, float y);
  // Ends a held press whose end will never arrive (the page was hidden under the finger).
  void Abandon();

 private:
  InputCollector& input_;
  long id_ = 0;
  bool down_ = false;
};

}  // namespace sb
