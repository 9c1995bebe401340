/*
 * Tweens the object's local x on enabling and disabling; with a HighestScore stored, enabling
 * switches it off instead of sliding it in.
 */
#include "ui/tutorial_hand.h"
#include "engine/game_object.h"
#include "engine/preference_store.h"
#include "engine/tween.h"

namespace sb {

void TutorialHand::OnEnable() {
  if (PlayerPrefs::HasKey("HighestScore")) {
    gameObject().SetActive(false);
    return;
  }
  Tween::MoveLocalX(gameObject(), kShownX, kSlideSeconds);
}

void TutorialHand::OnDisable() { Tween::MoveLocalX(gameObject(), kHiddenX, kSlideSeconds); }


}  // namespace sb
