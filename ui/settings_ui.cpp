/*
 * Connects the panel to its events only while it is enabled: the mute event picks which of two
 * buttons shows, and the tutorial button raises an event for listeners elsewhere.
 */
#include "ui/settings_ui.h"

#include <string>

#include "audio/audio_manager.h"
#include "engine/world.h"

namespace sb {

Event<>& SettingsUi::TutorialOpened() {
  static WorldLocal<Event<>> event;
  return *event;
}

void SettingsUi::OnEnable() {
  tutorialButton->onClick.AddListener([this] { OpenTutorial(); });
  // The token is kept because OnDisable needs it to unsubscribe.
  mutedToken_ = AudioManager::AudioMuted().Subscribe([this](int flag) { AudioManager_AudioMuted(flag); });
}

void SettingsUi::OnDisable() {
  // This also drops listeners that other code added to the button.
  tutorialButton->onClick.RemoveAllListeners();
  AudioManager::AudioMuted().Unsubscribe(mutedToken_);
}

void SettingsUi::AudioManager_AudioMuted(int isMutedFlag) {
  Log::Info("isMutedFlag: " + std::to_string(isMutedFlag));
  bool muted = isMutedFlag != 0;
  muteButton->gameObject().SetActive(!muted);
  unMuteButton->gameObject().SetActive(muted);
}

void SettingsUi::OpenTutorial() { TutorialOpened().Raise(); }

}  // namespace sb
