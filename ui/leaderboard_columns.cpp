#include "ui/leaderboard_columns.h"
#include "engine/game_object.h"
#include "engine/ui_canvas.h"
#include "engine/ui_rect_transform.h"
#include "engine/ui_text.h"

namespace sb {

void LeaderboardColumns::Update() {
  ShowDatesWhereTheyFit();
  const float shift = globalTitle && globalTitle->text.empty() ? aloneShift : 0;
  if (shift == applied_) return;
  for (RectTransform* r : localColumn) r->anchoredPosition.x += shift - applied_;
  applied_ = shift;
}

// Checked every frame: the window may change shape while the card is open.
void LeaderboardColumns::ShowDatesWhereTheyFit() {
  const Canvas* canvas = GetComponentInParent<Canvas>();
  if (dates.empty() || !canvas) return;
  const float scale = canvas->ScaleFactor();
  const float lineHeight = 1.15f;  // of a line's pixel height, as text is set
  const float twoLines = (Text::LegiblePixels(nameFontSize * scale) + Text::LegiblePixels(dates[0]->fontSize * scale)) * lineHeight;
  const bool fit = twoLines <= rowStep * scale;
  for (Text* date : dates)
    if (date->enabled() != fit) date->SetEnabled(fit);
}

}  // namespace sb
