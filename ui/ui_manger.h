#pragma once
// The screens around a run: main menu, in-run score, game-over panel, message banner and credit
// panel. It starts a run, reloads the scene for a retry, opens the store page and pulses the
// play label.
#include <functional>
#include <string>

#include "engine/component.h"
#include "engine/event.h"
#include "engine/game_object.h"
#include "engine/ref.h"
#include "engine/ui_button.h"
#include "engine/ui_rect_transform.h"
#include "engine/ui_text.h"
#include "engine/world.h"

namespace sb {

class UiManger : public Component {
 public:
  Text* diamondsText = nullptr;
  Text* gameOverHighScore = nullptr;
  Text* gameOverScore = nullptr;
  GameObject* gameOverMenu = nullptr;
  GameObject* mainMenuPanel = nullptr;
  Button* playButton = nullptr;
  Button* shopButton = nullptr;
  Text* ScoreParent = nullptr;
  Text* ScoreLabel = nullptr;
  Text* HighLabel = nullptr;
  Text* mainMenuDiamond = nullptr;
  Text* bestScoreText = nullptr;
  Text* diamondScoreText = nullptr;
  Button* retryButton = nullptr;
  Button* rateUsButton = nullptr;
  Button* creditButton = nullptr;
  GameObject* errorRoot = nullptr;
  Text* erroText = nullptr;
  GameObject* creditPanel = nullptr;
  GameObject* howToPlayPanel = nullptr;
  float alpha = 255;
  float fadeState = 0;
  RectTransform* playLabelRect = nullptr;
  static WorldLocal<Ref<UiManger>> instance;
  // What may come as the player leaves the game-over panel by Retry (a full-screen advert): given
  // the retry, it returns true when it has taken it and retries once done.
  std::function<bool(std::function<void()> retry)> beforeRetry;

  static UiManger* Instance();
  void Play();
  void Retry();
  void RateUs();
  void Credit();
  void UpdateScore();
  void UpdateCash(const std::string& cash);
  void UpdateMainMenuCash(const std::string& cash);
  void ActivateGameOverMenu();
  void ShowError(const std::string& message);
  void FadeStart();
  void FadeFinished();

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Start() override;
  void Update() override;

 private:
  Text* PlayLabel() const;
  void ReloadScene();
  void ShowGameOver();
  EventToken boughtToken_, refusedToken_, purchaseToken_, startedToken_, bestToken_, diamondToken_, endToken_;
};

}  // namespace sb
