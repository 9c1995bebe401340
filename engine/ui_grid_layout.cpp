/*
 * Gives each active child that has a layout rectangle the next cell, anchored to the parent's top
 * centre; skipped children leave no gap.
 */
#include "engine/ui_grid_layout.h"

#include "engine/game_object.h"
#include "engine/ui_rect_transform.h"

namespace sb {

void GridLayoutGroup::Arrange() {
  int index = 0;
  float rowWidth = columns * cellSize.x + (columns - 1) * spacing.x;
  for (Transform* child : transform().children()) {
    if (!child->gameObject().activeSelf()) continue;
    auto* rect = child->gameObject().GetComponent<RectTransform>();
    if (!rect) continue;
    int row = index / columns, col = index % columns;
    rect->anchorMin = rect->anchorMax = {0.5f, 1.0f};
    rect->pivot = {0.5f, 0.5f};
    rect->sizeDelta = cellSize;
    // With the defaults a row is 640 wide, so the columns centre on -220, 0 and 220, and the rows
    // on -120, -340 and so on downwards.
    rect->anchoredPosition = {-rowWidth / 2 + cellSize.x / 2 + col * (cellSize.x + spacing.x),
                              -paddingTop - cellSize.y / 2 - row * (cellSize.y + spacing.y)};
    ++index;
  }
}

}  // namespace sb
