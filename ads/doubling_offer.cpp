/*
 * Counts an offer down and books its doubled diamonds, keeping no state of its own between calls.
 */
#include "ads/doubling_offer.h"

#include "gameplay/player_script.h"
#include "progress/player_data.h"
#include "ui/ui_manger.h"
#include "engine/game_object.h"
#include "engine/routine.h"
#include "engine/ui_text.h"

namespace sb {

Routine DoublingOffer::Countdown(Text& countdownText, GameObject& offer) {
  float counter = 5;
  while (true) {
    // The wait comes before the first write, so the label keeps its earlier text for one second.
    co_await Wait(1);
    counter -= 1;
    countdownText.text = std::to_string(static_cast<int>(counter));
    if (!(counter > 0)) {
      offer.SetActive(false);
      co_return;
    }
  }
}

void DoublingOffer::DoubleRunDiamonds(PlayerData& playerData) {
  PlayerScript* player = PlayerScript::Instance();
  uint32_t d = player->diamondNum;
  // With d = 12 the balance gains 12 and the run's count becomes 24; a second call would add 24
  // more, so callers must guard against repeats.
  playerData.AddDiamonds(d);
  player->diamondNum = d + d;
  UiManger::Instance()->diamondsText->text = std::to_string(player->diamondNum);
  playerData.SaveData();
}

void DoublingOffer::Hide(GameObject& offer) {
  if (offer.activeSelf()) offer.SetActive(false);
}

}  // namespace sb
