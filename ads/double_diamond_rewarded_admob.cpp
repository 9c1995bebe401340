#include "ads/double_diamond_rewarded_admob.h"

#include "ads/ad_settings.h"
#include "ads/interstitial_pacing.h"
#include "ads/doubling_offer.h"
#include "ui/ui_manger.h"
#include "engine/world.h"
#include "engine/event.h"
#include "engine/game_object.h"
#include "engine/routine.h"
#include "engine/ui_button.h"

namespace sb {

Event<const std::string&>& DoubleDiamondRewardedAdmob::DoubleDiamondEarnedAdMob() {
  static WorldLocal<Event<const std::string&>> event;
  return *event;
}

void DoubleDiamondRewardedAdmob::Awake() {
  button = GetComponent<Button>();
  adUnitId = AdSettings::Id("rewardedAdUnitId");
  button->interactable = false;
  // No unit id, no advert: the offer stays as the scene left it, without a button to press.
  if (adUnitId.empty()) return;
  rewardedAd = UnitAds::Sdk().CreateRewardedAd(adUnitId);
  // The handlers are in place before LoadAd, so no notification of the load can be missed.
  loaded_.Subscribe(rewardedAd->OnAdLoaded, [this] { RewardedAd_OnAdLoaded(); });
  failedToLoad_.Subscribe(rewardedAd->OnAdFailedToLoad, [this](const std::string& m) { RewardedAd_OnAdFailedToLoad(m); });
  failedToShow_.Subscribe(rewardedAd->OnAdFailedToShow, [this](const std::string& m) { RewardedAd_OnAdFailedToShow(m); });
  closed_.Subscribe(rewardedAd->OnAdClosed, [this] { RewardedAd_OnAdClosed(); });
  earned_.Subscribe(rewardedAd->OnUserEarnedReward, [this](const AdReward& r) { RewardedAd_OnUserEarnedReward(r); });
  button->onClick.AddListener([this] { UserChoseToWatchAd(); });
  rewardedAd->LoadAd(AdRequest::Builder().Build());
}

void DoubleDiamondRewardedAdmob::OnEnable() {
  // rewardedAd is null if the unit id was empty, and then enabling starts nothing.
  if (rewardedAd && rewardedAd->IsLoaded()) StartOffer();
}

void DoubleDiamondRewardedAdmob::OnDestroy() {
  // The handlers capture this, so they are cut before the component goes. rewardedAd is still
  // alive here, as Unsubscribe needs its events.
  loaded_.Unsubscribe();
  failedToLoad_.Unsubscribe();
  failedToShow_.Unsubscribe();
  closed_.Unsubscribe();
  earned_.Unsubscribe();
  button->onClick.RemoveAllListeners();
}

void DoubleDiamondRewardedAdmob::StartOffer() {
  button->interactable = true;
  countdownText->gameObject().SetActive(true);
  messageText->gameObject().SetActive(true);
  StartCoroutine(Countdown());
}

Routine DoubleDiamondRewardedAdmob::Countdown() { return DoublingOffer::Countdown(*countdownText, gameObject()); }

// A notification that arrives after the offer has gone (object off) starts nothing.
void DoubleDiamondRewardedAdmob::RewardedAd_OnAdLoaded() {
  if (isActiveAndEnabled()) StartOffer();
}

void DoubleDiamondRewardedAdmob::RewardedAd_OnAdFailedToLoad(const std::string& /*message*/) {
  button->interactable = false;
}

void DoubleDiamondRewardedAdmob::UserChoseToWatchAd() {
  if (!rewardedAd || !rewardedAd->IsLoaded()) return;
  StopAllCoroutines();
  DoubleDiamondEarnedAdMob().Raise(adUnitId);
  // The player asked for this one, so it is never held back; an interstitial gives way to it.
  InterstitialPacing::NoteFullScreen(scene());
  rewardedAd->Show();
}

void DoubleDiamondRewardedAdmob::RewardedAd_OnUserEarnedReward(const AdReward& /*reward*/) {
  // One video doubles once, however often the network repeats the notification.
  if (isRewarded) return;
  isRewarded = true;
  // With the closed handler gone, the close that follows the reward cannot reset isRewarded, which
  // would let a repeated reward notification double the diamonds again.
  closed_.Unsubscribe();
  button->onClick.RemoveAllListeners();
  DoublingOffer::DoubleRunDiamonds(*playerData);
  Hide();
}

void DoubleDiamondRewardedAdmob::RewardedAd_OnAdClosed() {
  if (isRewarded)
    isRewarded = false;
  else
    UiManger::Instance()->ShowError("You Skip you miss....");
  Hide();
}

void DoubleDiamondRewardedAdmob::RewardedAd_OnAdFailedToShow(const std::string& /*message*/) {
  UiManger::Instance()->ShowError("The ad did not finish due to an error.");
}

void DoubleDiamondRewardedAdmob::Hide() { DoublingOffer::Hide(gameObject()); }

}  // namespace sb
