#pragma once
// What the two networks' doubling offers share: the 5-second countdown on the offer's label and
// the doubling of the run's diamonds.
#include "engine/game_object.h"
#include "engine/routine.h"
#include "engine/ui_text.h"

namespace sb {

class PlayerData;

class DoublingOffer {
 public:
  // From 5, one a second: the label reads "4" .. "0", and at 0 the offer's object goes.
  static Routine Countdown(Text& countdownText, GameObject& offer);
  // The run's diamonds d, already in the balance once, count again; the game-over label shows 2d.
  static void DoubleRunDiamonds(PlayerData& playerData);
  // Switches the offer's object off if it is still on.
  static void Hide(GameObject& offer);
};

}  // namespace sb
