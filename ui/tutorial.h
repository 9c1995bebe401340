#pragma once
// The first-run tutorial: two look-ahead rays find the tiles that call for the first two turns;
// each pauses the game with a prompt, and the next tap resumes it.
#include <cstdint>
#include <string>

#include "engine/component.h"
#include "engine/event.h"
#include "engine/game_object.h"
#include "engine/physics_world.h"

namespace sb {

enum class TutorialState : int32_t { STAND = 0, FORWARD = 1, RIGHT = 2, LEFT = 3 };

class Tutorial : public Component {
 public:
  static Event<const std::string&>& PauseGame();
  static Event<const std::string&>& UnPauseGame();

  uint32_t layerMask = kDefaultRaycastLayers;
  GameObject* _gameObject = nullptr;
  bool seenLeft = false;
  bool seenRight = false;
  TutorialState tutorialState = TutorialState::STAND;

 protected:
  void OnEnable() override;
  void Update() override;

 private:
  void LookForward();
  void LookLeft();
  void AnswerTap();
  // Stops or restarts the ball (gameplay/ hears nothing of ui/), then tells the prompt's listeners.
  void Pause(const std::string& prompt);
  void Resume();
};

}  // namespace sb
