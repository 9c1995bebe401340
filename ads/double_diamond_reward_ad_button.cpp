/*
 * Runs the placement network's offer to double a run's diamonds for a watched video. Enabling the
 * offer starts its countdown if the advert is ready; a click stops the countdown, registers this
 * object as an SDK listener and shows the video. The finish callback doubles the diamonds or shows
 * a message, then unregisters. Disabling unregisters too and lets go of the button.
 */
#include "ads/double_diamond_reward_ad_button.h"

#include "ads/ad_settings.h"
#include "ads/interstitial_pacing.h"
#include "ads/doubling_offer.h"
#include "ui/ui_manger.h"
#include "engine/world.h"
#include "engine/event.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/routine.h"
#include "engine/ui_button.h"

namespace sb {

Event<const std::string&>& DoubleDiamondRewardAdButton::DoubleDiamondEarned() {
  static WorldLocal<Event<const std::string&>> event;
  return *event;
}

void DoubleDiamondRewardAdButton::Awake() {
  gameID = AdSettings::Id("placementGameId");
  if (!gameID.empty()) PlacementAds::Sdk().Initialize(gameID, isTesting);
  rewardButton = GetComponent<Button>();
  if (!rewardButton) return;
  rewardButton->onClick.AddListener([this] { ShowRewardedVideo(); });
  rewardButton->interactable = PlacementAds::Sdk().IsReady();
}

void DoubleDiamondRewardAdButton::OnEnable() {
  if (!PlacementAds::Sdk().IsReady(diamondDoubleId)) return;
  StartCoroutine(Countdown());
  messageText->gameObject().SetActive(true);
}

void DoubleDiamondRewardAdButton::OnDisable() {
  // Awake may have found no button, and then there are no click handlers to remove.
  if (rewardButton) {
    rewardButton->onClick.RemoveAllListeners();
    rewardButton = nullptr;
  }
  PlacementAds::Sdk().RemoveListener(this);
}

Routine DoubleDiamondRewardAdButton::Countdown() { return DoublingOffer::Countdown(*countdownText, gameObject()); }

void DoubleDiamondRewardAdButton::ShowRewardedVideo() {
  // The countdown switches the offer off at 0, so it must stop before a video that may outlast its
  // 5 seconds.
  StopAllCoroutines();
  PlacementAds::Sdk().AddListener(this);
  PlacementAds::Sdk().Show(diamondDoubleId);
}

void DoubleDiamondRewardAdButton::OnPlacementReady(const std::string& placementId) {
  if (placementId == diamondDoubleId && rewardButton) rewardButton->interactable = true;
}

void DoubleDiamondRewardAdButton::OnPlacementError(const std::string& /*message*/) {}

void DoubleDiamondRewardAdButton::OnPlacementStart(const std::string& placementId) {
  Log::Info("Placement Id Start: " + placementId);
  // The player asked for this one, so it is never held back; an interstitial gives way to it.
  if (placementId == diamondDoubleId) InterstitialPacing::NoteFullScreen(scene());
}

// The result counts only for this offer's own placement id. Finished and Skipped close the offer;
// any other result leaves it open, with its countdown already stopped by the click.
void DoubleDiamondRewardAdButton::OnPlacementFinish(const std::string& placementId, ShowResult result) {
  if (placementId == diamondDoubleId) {
    if (result == ShowResult::Finished) {
      DoublingOffer::DoubleRunDiamonds(*playerData);
      Hide();
      // Raised after the doubling, so subscribers find the player data already updated.
      DoubleDiamondEarned().Raise(diamondDoubleId);
    } else if (result == ShowResult::Skipped) {
      UiManger::Instance()->ShowError("You Skip you miss....");
      Hide();
    } else {
      UiManger::Instance()->ShowError("The ad did not finish due to an error.");
    }
  }
  PlacementAds::Sdk().RemoveListener(this);
}


void DoubleDiamondRewardAdButton::Hide() { DoublingOffer::Hide(gameObject()); }

}  // namespace sb
