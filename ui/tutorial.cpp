#include "ui/tutorial.h"

namespace sb {

Event<const std::string&>& Tutorial::PauseGame() {
  static Event<const std::string&> event;
  return event;
}

Event<const std::string&>& Tutorial::UnPauseGame() {
  static Event<const std::string&> event;
  return event;
}

void Tutorial::OnEnable() {
  if (PlayerPrefs::HasKey("HighestScore")) {
    gameObject().SetActive(false);
    return;
  }
  tutorialState = TutorialState::STAND;
}

void Tutorial::Update() {
  LookForward();
  LookLeft();
  AnswerTap();
}

void Tutorial::LookForward() {
  RaycastHit hit;
  if (!Physics::Raycast(transform().position(), transform().forward(), &hit, INFINITY, layerMask)) return;
  const std::string& name = hit.collider->gameObject().name;
  if ((name == "CurrentTile" || name == "TopTile") && !seenRight) {
    tutorialState = TutorialState::FORWARD;
    PauseGame().Raise("TAP TO MOVE RIGHT");
    _gameObject->SetActive(true);
  }
}

void Tutorial::LookLeft() {
  RaycastHit hit;
  if (!Physics::Raycast(transform().position(), -transform().right(), &hit, INFINITY, layerMask)) return;
  if (hit.collider->gameObject().name == "LeftTile" && !seenLeft) {
    PauseGame().Raise("TAP AGAIN TO MOVE LEFT");
    _gameObject->SetActive(true);
  }
}

void Tutorial::AnswerTap() {
  if (!Input::TapBegan()) return;
  _gameObject->SetActive(false);
  if (tutorialState == TutorialState::FORWARD) {
    seenRight = true;
    UnPauseGame().Raise("");
    tutorialState = TutorialState::RIGHT;
  } else if (tutorialState == TutorialState::RIGHT) {
    seenLeft = true;
    UnPauseGame().Raise("");
    tutorialState = TutorialState::LEFT;
    gameObject().SetActive(false);
  }
}

}  // namespace sb
