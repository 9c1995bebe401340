/*
 * Plays a rewarded video on a click and pays diamonds when it finishes. The object listens to the
 * SDK from the click until a finish callback or its own destruction, while its subscription to
 * refused ball purchases follows enabling and disabling. A refusal makes the button swell and
 * shrink back to draw the eye to it.
 */
#include "ads/rewarded_ads_button.h"

#include "ads/ad_settings.h"
#include "ads/interstitial_pacing.h"
#include "progress/ball.h"
#include "progress/player_data.h"
#include "ui/ui_manger.h"
#include "engine/world.h"
#include "engine/event.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/math.h"
#include "engine/ui_button.h"
#include "engine/tween.h"

namespace sb {

namespace {
constexpr float kPulseSeconds = 0.29f;
}

Event<const std::string&, uint32_t>& RewardedAdsButton::RewardSeen() {
  static WorldLocal<Event<const std::string&, uint32_t>> event;
  return *event;
}

// The id has to be read here because OnEnable, which runs next, initialises the SDK with it.
void RewardedAdsButton::Awake() { gameID = AdSettings::Id("placementGameId"); }

void RewardedAdsButton::OnEnable() {
  if (!gameID.empty()) PlacementAds::Sdk().Initialize(gameID, isTesting);
  purchaseFailToken_ = Ball::BallPurchaseFail().Subscribe([this] { Ball_BallPurchaseFail(); });
}

void RewardedAdsButton::Start() {
  rewardButton = GetComponent<Button>();
  rewardButton->interactable = PlacementAds::Sdk().IsReady();
  // Added in Start and not in OnEnable, so reopening the shop does not add a second handler;
  // OnDisable leaves this one in place.
  rewardButton->onClick.AddListener([this] { ShowRewardedVideo(); });
}

void RewardedAdsButton::OnDisable() { Ball::BallPurchaseFail().Unsubscribe(purchaseFailToken_); }

// A listener left registered would outlive the component once the scene reloads.
void RewardedAdsButton::OnDestroy() { PlacementAds::Sdk().RemoveListener(this); }

void RewardedAdsButton::ShowRewardedVideo() {
  // Registered before Show so that the start and finish callbacks of this video reach the object.
  PlacementAds::Sdk().AddListener(this);
  PlacementAds::Sdk().Show(myPlacementId);
}

void RewardedAdsButton::OnPlacementReady(const std::string& placementId) {
  if (placementId == myPlacementId) rewardButton->interactable = true;
}

void RewardedAdsButton::OnPlacementError(const std::string& /*message*/) {}

void RewardedAdsButton::OnPlacementStart(const std::string& placementId) {
  Log::Info("Placement Id Start: " + placementId);
  // The player asked for this one, so it is never held back; an interstitial gives way to it.
  if (placementId == myPlacementId) InterstitialPacing::NoteFullScreen(scene());
}

void RewardedAdsButton::OnPlacementFinish(const std::string& placementId, ShowResult result) {
  if (placementId == myPlacementId) {
    // Without player data a finished video matches none of the branches: nothing is paid and no
    // message appears.
    if (result == ShowResult::Finished && playerData)
      GrantReward(placementId);
    else if (result == ShowResult::Skipped)
      UiManger::Instance()->ShowError("You have not rewarded, as you skipped the video.");
    else if (result == ShowResult::Failed)
      UiManger::Instance()->ShowError("The ad did not finish due to an error.");
  }
  PlacementAds::Sdk().RemoveListener(this);
}

// The caller has checked playerData. The balance is changed and saved first, so the label and the
// subscribers of RewardSeen both see the new total: 50 diamonds become 80 before either is told.
void RewardedAdsButton::GrantReward(const std::string& placementId) {
  Log::Info("Rewarded");
  playerData->AddDiamonds(kReward);
  playerData->SaveData();
  UiManger* ui = UiManger::Instance();
  ui->UpdateCash(std::to_string(playerData->Data().diamonds));
  ui->ShowError(kRewardedText);
  RewardSeen().Raise(placementId, kReward);
}

// Grows to 1.2 times normal size in 0.29 s, then ResetScale takes another 0.29 s to return, 0.58 s
// in all. The return aims at scale one itself, not at a fraction of the current size, so repeated
// pulses do not add up.
void RewardedAdsButton::Ball_BallPurchaseFail() {
  Tween::Scale(gameObject(), Vec3::One() * 1.2f, kPulseSeconds).SetEase(Ease::InOutBounce).OnComplete([this] {
    ResetScale();
  });
}

void RewardedAdsButton::ResetScale() {
  Tween::Scale(gameObject(), Vec3::One(), kPulseSeconds).SetEase(Ease::InOutBounce);
}

}  // namespace sb
