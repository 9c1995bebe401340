/*
 * Compares the player material's colour with this entry's ball on each update and toggles the mark
 * only when the answer changes.
 */
#include "ui/ball_in_use_mark.h"

#include "progress/ball.h"
#include "progress/player_data.h"
#include "engine/material.h"
#include "engine/math.h"

namespace sb {

void BallInUseMark::Update() {
  if (!ball || !mark) return;
  PlayerData* data = PlayerData::Instance();
  // Ownership and colour decide, so two owned balls of one colour are both marked.
  const bool inUse = ball->isPurchased && ball->ballData && data && data->Material() &&
                     data->Material()->color == ball->ballData->Color();
  if (mark->activeSelf() != inUse) mark->SetActive(inUse);
}

}  // namespace sb
