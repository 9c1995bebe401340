/*
 * Polls the player data on each update but rebuilds the text only when the balance differs from
 * the one last shown.
 */
#include "ui/balance_label.h"

#include <string>

#include "progress/player_data.h"
#include "engine/game_object.h"
#include "engine/ui_text.h"

namespace sb {

void BalanceLabel::OnEnable() {
  text_ = GetComponent<Text>();
  // No unsigned balance equals -1, so each enabling redraws, even at 0.
  shown_ = -1;
  Update();
}

void BalanceLabel::Update() {
  PlayerData* data = PlayerData::Instance();
  if (!text_ || !data || static_cast<int64_t>(data->diamonds) == shown_) return;
  Show(data->diamonds);
}

void BalanceLabel::Show(uint32_t balance) {
  shown_ = balance;
  text_->text = "Diamonds : " + std::to_string(balance);
}

}  // namespace sb
