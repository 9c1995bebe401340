#include "ui/tutorial_hand.h"

namespace sb {

void TutorialHand::OnEnable() {
  if (PlayerPrefs::HasKey("HighestScore")) {
    gameObject().SetActive(false);
    return;
  }
  FollowLocalX();
  Tween::MoveLocalX(gameObject(), kShownX, kSlideSeconds);
}

void TutorialHand::OnDisable() { Tween::MoveLocalX(gameObject(), kHiddenX, kSlideSeconds); }

void TutorialHand::Update() { FollowLocalX(); }

void TutorialHand::FollowLocalX() {
  // The canvas lays objects out by their rectangles, so the slid local x is carried over to ours.
  if (auto* rect = GetComponent<RectTransform>()) rect->anchoredPosition.x = transform().localPosition.x;
}

}  // namespace sb
