/*
 * Moves the local column only by the change in shift, so repeated updates do not add up.
 */
#include "ui/leaderboard_columns.h"
#include "engine/ui_rect_transform.h"

namespace sb {

void LeaderboardColumns::Update() {
  const float shift = globalTitle && globalTitle->text.empty() ? aloneShift : 0;
  if (shift == applied_) return;
  for (RectTransform* r : localColumn) r->anchoredPosition.x += shift - applied_;
  applied_ = shift;
}

}  // namespace sb
