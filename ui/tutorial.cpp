#include "ui/tutorial.h"

#include "gameplay/player_script.h"
#include "engine/world.h"
#include "engine/event.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/physics_world.h"
#include "engine/preference_store.h"
#include "engine/transform.h"

namespace sb {

Event<const std::string&>& Tutorial::PauseGame() {
  static WorldLocal<Event<const std::string&>> event;
  return *event;
}

Event<const std::string&>& Tutorial::UnPauseGame() {
  static WorldLocal<Event<const std::string&>> event;
  return *event;
}

void Tutorial::OnEnable() {
  if (PlayerPrefs::HasKey("HighestScore")) {
    gameObject().SetActive(false);
    return;
  }
  tutorialState = TutorialState::STAND;
}

void Tutorial::Update() {
  // Prompts belong to the run: none over the main menu (where presses open panels) or a fall.
  if (PlayerScript* player = PlayerScript::Instance();
      player && (player->GetPlayState() == PlayState::MAINMENU || player->isDead))
    return;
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
    Pause("TAP TO MOVE RIGHT");
    _gameObject->SetActive(true);
  }
}

// The left look watches for the tile the ball must turn onto, and only once the first prompt is
// answered: a second prompt while still standing would keep the game paused with no way on.
void Tutorial::LookLeft() {
  if (tutorialState != TutorialState::RIGHT) return;
  RaycastHit hit;
  if (!Physics::Raycast(transform().position(), -transform().right(), &hit, INFINITY, layerMask)) return;
  if (hit.collider->gameObject().name == "TopTile" && !seenLeft) {
    Pause("TAP AGAIN TO MOVE LEFT");
    _gameObject->SetActive(true);
  }
}

void Tutorial::AnswerTap() {
  if (!Input::TapBegan()) return;
  _gameObject->SetActive(false);
  if (tutorialState == TutorialState::FORWARD) {
    seenRight = true;
    Resume();
    tutorialState = TutorialState::RIGHT;
  } else if (tutorialState == TutorialState::RIGHT) {
    seenLeft = true;
    Resume();
    tutorialState = TutorialState::LEFT;
    gameObject().SetActive(false);
  }
}

// The ball hears first, as it did when it listened to these events itself.
void Tutorial::Pause(const std::string& prompt) {
  if (PlayerScript* player = PlayerScript::Instance(); player && player->isActiveAndEnabled())
    player->Tutorial_PauseGame(prompt);
  PauseGame().Raise(prompt);
}

void Tutorial::Resume() {
  if (PlayerScript* player = PlayerScript::Instance(); player && player->isActiveAndEnabled())
    player->Tutorial_UnPauseGame("");
  UnPauseGame().Raise("");
}

}  // namespace sb
