#pragma once
// The tutorial's message label: shows each pause message, is cleared on resume, and pulses.
#include <string>

#include "engine/component.h"
#include "engine/event.h"
#include "engine/ui_text.h"

namespace sb {

class TutorialUserInterface : public Component {
 public:
  Text* text = nullptr;

  void Tutorial_PauseGame(const std::string& obj);
  void Tutorial_UnPauseGame(const std::string& obj);
  void FadeStart();
  void FadeFinished();

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  EventToken pauseToken_, unpauseToken_;
};

}  // namespace sb
