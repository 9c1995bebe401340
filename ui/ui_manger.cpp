/*
 * Connects the menu buttons and the events of the run and the shop to labels and panels. The two
 * subscriptions made in Awake last until OnDestroy, while those made in OnEnable, like the button
 * listeners, are dropped in OnDisable. Play hands over to PlayerScript, whose events then refresh
 * the score and finally bring up the game-over panel. Retry leaves that panel by reloading the
 * active scene.
 */
#include "ui/ui_manger.h"

#include "gameplay/player_script.h"
#include "progress/ball.h"
#include "progress/player_data.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/instance.h"
#include "engine/preference_store.h"
#include "engine/ref.h"
#include "engine/scene.h"
#include "engine/settings.h"
#include "engine/ui_button.h"
#include "engine/ui_rect_transform.h"
#include "engine/ui_text.h"
#include "engine/url_opener.h"
#include "engine/tween.h"

namespace sb {

WorldLocal<Ref<UiManger>> UiManger::instance;

UiManger* UiManger::Instance() { return FindInstance(*instance); }

void UiManger::Awake() {
  // What the shop does reaches the balance and the banner whether or not the menus run.
  boughtToken_ = Ball::BallPurchased().Subscribe(
      [this](const std::string&, uint32_t) { UpdateCash(std::to_string(PlayerData::Instance()->diamonds)); });
  refusedToken_ = Ball::BallPurchaseFail().Subscribe([this] { ShowError("Not enough diamonds, earn more by watching ads..."); });
}

// The handlers capture this, so they must be gone before the object is.
void UiManger::OnDestroy() {
  Ball::BallPurchased().Unsubscribe(boughtToken_);
  Ball::BallPurchaseFail().Unsubscribe(refusedToken_);
}

void UiManger::OnEnable() {
  playButton->onClick.AddListener([this] { Play(); });
  retryButton->onClick.AddListener([this] { Retry(); });
  rateUsButton->onClick.AddListener([this] { RateUs(); });
  creditButton->onClick.AddListener([this] { Credit(); });
  // Must precede FadeStart, which finds the label through playLabelRect.
  if (Text* label = playButton->GetComponentInChildren<Text>()) playLabelRect = label->GetComponent<RectTransform>();
  FadeStart();
  // Second handler for the event Awake already listens to: that one writes HighLabel, this one the
  // menu's balance line.
  purchaseToken_ = Ball::BallPurchased().Subscribe([this](const std::string&, uint32_t) {
    diamondScoreText->text = "Diamonds : " + std::to_string(PlayerData::Instance()->Data().diamonds);
  });
  // HighLabel serves two values: the diamond count from the start of a run, then the score once
  // the best is beaten.
  startedToken_ = PlayerScript::Started().Subscribe([this](uint32_t diamonds) { HighLabel->text = std::to_string(diamonds); });
  bestToken_ = PlayerScript::BestScoreBeaten().Subscribe([this](int32_t score) { HighLabel->text = std::to_string(score); });
  diamondToken_ = PlayerScript::DiamondPicked().Subscribe([this] { UpdateScore(); });
  endToken_ = PlayerScript::RunEnded().Subscribe([this] { ShowGameOver(); });
}

void UiManger::OnDisable() {
  // Clears all listeners on these buttons, including those added by other code.
  for (Button* b : {playButton, shopButton, retryButton, creditButton, rateUsButton})
    if (b) b->onClick.RemoveAllListeners();
  Ball::BallPurchased().Unsubscribe(purchaseToken_);
  PlayerScript::Started().Unsubscribe(startedToken_);
  PlayerScript::BestScoreBeaten().Unsubscribe(bestToken_);
  PlayerScript::DiamondPicked().Unsubscribe(diamondToken_);
  PlayerScript::RunEnded().Unsubscribe(endToken_);
}

void UiManger::Start() {
  // Until a HighestScore is stored, both lines are hidden instead of showing zeros.
  if (PlayerPrefs::HasKey("HighestScore")) {
    bestScoreText->text = "Best Score : " + std::to_string(PlayerPrefs::GetInt("HighestScore"));
    diamondScoreText->text = "Diamonds : " + std::to_string(PlayerData::Instance()->Data().diamonds);
  } else {
    bestScoreText->gameObject().SetActive(false);
    diamondScoreText->gameObject().SetActive(false);
  }
}

void UiManger::Update() {
  // The label is refreshed on taps and picked diamonds, not every frame. Taps after death are
  // skipped, since UpdateScore could show ScoreParent again over the game-over panel.
  if (Input::TapBegan() && !PlayerScript::Instance()->isDead) UpdateScore();
}

void UiManger::Play() {
  PlayerScript::Instance()->Play();
  mainMenuPanel->SetActive(false);
}

void UiManger::Retry() {
  // When beforeRetry returns true the reload is left to the callback it was given, which captures
  // this and so must run while this object exists. Unset or returning false, the reload happens at
  // once.
  if (beforeRetry && beforeRetry([this] { ReloadScene(); })) return;
  ReloadScene();
}

void UiManger::ReloadScene() { scene().LoadScene(scene().activeSceneName()); }

void UiManger::RateUs() {
  // The log has the reason; the player gets one short line instead of nothing happening.
  if (!UrlOpener::Open(Settings::Get("storePageUrl"))) ShowError("Cannot open the store page here");
}

void UiManger::Credit() { creditPanel->SetActive(true); }

void UiManger::UpdateScore() {
  PlayerScript* player = PlayerScript::Instance();
  // A tap in another play state, such as the main menu, still updates the text but does not reveal
  // it.
  if (player->GetPlayState() == PlayState::NORMAL) ScoreParent->gameObject().SetActive(true);
  ScoreLabel->text = std::to_string(player->ScoreNum);
}

void UiManger::UpdateCash(const std::string& cash) { HighLabel->text = cash; }

void UiManger::UpdateMainMenuCash(const std::string& cash) { mainMenuDiamond->text = "Diamonds : " + cash; }

void UiManger::ShowGameOver() {
  ScoreParent->gameObject().SetActive(false);
  HighLabel->gameObject().SetActive(false);
  gameOverHighScore->text = std::to_string(PlayerPrefs::GetInt("HighestScore", 0));
  gameOverScore->text = std::to_string(PlayerScript::Instance()->ScoreNum);
  ActivateGameOverMenu();
}

void UiManger::ActivateGameOverMenu() {
  gameOverMenu->SetActive(true);
  // Read from PlayerScript, unlike the menu's balance, which comes from PlayerData.
  diamondsText->text = std::to_string(PlayerScript::Instance()->diamondNum);
}

void UiManger::ShowError(const std::string& message) {
  errorRoot->SetActive(true);
  erroText->text = message;
}

// Looked up anew for each fade leg; a null result starts no tween, so the pulse simply stops.
Text* UiManger::PlayLabel() const { return playLabelRect ? playLabelRect->GetComponent<Text>() : nullptr; }

void UiManger::FadeStart() {
  if (Text* label = PlayLabel()) Tween::Alpha(*label, 0.1f, 3).SetEase(Ease::Linear).OnComplete([this] { FadeFinished(); });
}

void UiManger::FadeFinished() {
  if (Text* label = PlayLabel()) Tween::Alpha(*label, 1, 1).SetEase(Ease::Linear).OnComplete([this] { FadeStart(); });
}

}  // namespace sb
