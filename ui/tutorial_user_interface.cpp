/*
 * Writes the text carried by Tutorial's pause and resume events into this object's label, while
 * two alpha tweens that start each other keep it pulsing. With a HighestScore stored, enabling
 * switches the object off before any of that is set up.
 */
#include "ui/tutorial_user_interface.h"

#include "ui/tutorial.h"
#include "engine/game_object.h"
#include "engine/preference_store.h"
#include "engine/ui_text.h"
#include "engine/tween.h"

namespace sb {

void TutorialUserInterface::OnEnable() {
  if (PlayerPrefs::HasKey("HighestScore")) {
    gameObject().SetActive(false);
    return;
  }
  // Fetched before subscribing and fading, because the handlers and both tweens use it without a
  // null check.
  text = GetComponent<Text>();
  pauseToken_ = Tutorial::PauseGame().Subscribe([this](const std::string& m) { Tutorial_PauseGame(m); });
  unpauseToken_ = Tutorial::UnPauseGame().Subscribe([this](const std::string& m) { Tutorial_UnPauseGame(m); });
  FadeStart();
}

void TutorialUserInterface::OnDisable() {
  Tutorial::PauseGame().Unsubscribe(pauseToken_);
  Tutorial::UnPauseGame().Unsubscribe(unpauseToken_);
}

void TutorialUserInterface::Tutorial_PauseGame(const std::string& obj) { text->text = obj; }

void TutorialUserInterface::Tutorial_UnPauseGame(const std::string& obj) { text->text = obj; }

void TutorialUserInterface::FadeStart() {
  // Three seconds down to 0.1, then one second back to full: a 4 s cycle.
  Tween::Alpha(*text, 0.1f, 3).SetEase(Ease::Linear).OnComplete([this] { FadeFinished(); });
}

void TutorialUserInterface::FadeFinished() {
  Tween::Alpha(*text, 1, 1).SetEase(Ease::Linear).OnComplete([this] { FadeStart(); });
}

}  // namespace sb
