#pragma once
// The settings panel: shows the mute or the unmute button after the stored mute flag, and
// announces each opening of the tutorial from its tutorial button.
#include "engine/component.h"
#include "engine/event.h"
#include "engine/ui_button.h"

namespace sb {

class SettingsUi : public Component {
 public:
  Button* muteButton = nullptr;
  Button* unMuteButton = nullptr;
  Button* tutorialButton = nullptr;
  static Event<>& TutorialOpened();

  void AudioManager_AudioMuted(int isMutedFlag);
  void OpenTutorial();

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  EventToken mutedToken_;
};

}  // namespace sb
