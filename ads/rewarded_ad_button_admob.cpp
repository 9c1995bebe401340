#include "ads/rewarded_ad_button_admob.h"

#include "ads/ad_settings.h"
#include "ads/interstitial_pacing.h"
#include "ads/rewarded_ads_button.h"
#include "progress/player_data.h"
#include "ui/ui_manger.h"
#include "engine/game_object.h"
#include "engine/world.h"
#include "engine/event.h"
#include "engine/ui_button.h"

namespace sb {

Event<const std::string&, uint32_t>& RewardedAdButtonAdmob::RewardSeenAdMob() {
  static WorldLocal<Event<const std::string&, uint32_t>> event;
  return *event;
}

void RewardedAdButtonAdmob::Awake() {
  button = GetComponent<Button>();
  adUnitId = AdSettings::Id("rewardedAdUnitId");
}

void RewardedAdButtonAdmob::Start() {
  CreateAndLoadRewardedAd();
  button->onClick.AddListener([this] { UserChoseToWatchAd(); });
}

// The shop closes and opens again: what disabling took away comes back, and the button shows
// whether the advert loaded meanwhile.
void RewardedAdButtonAdmob::OnEnable() {
  if (!rewardedAd) return;
  SubscribeAll();
  button->onClick.AddListener([this] { UserChoseToWatchAd(); });
  button->interactable = rewardedAd->IsLoaded();
}

void RewardedAdButtonAdmob::OnDisable() {
  UnsubscribeAll();
  button->onClick.RemoveAllListeners();
}

void RewardedAdButtonAdmob::UnsubscribeAll() {
  loaded_.Unsubscribe();
  earned_.Unsubscribe();
  closed_.Unsubscribe();
}

void RewardedAdButtonAdmob::CreateAndLoadRewardedAd() {
  button->interactable = false;
  // No unit id, no advert: the button stays off.
  if (adUnitId.empty()) return;
  // The previous advert goes with its handlers, so nothing it still sends is heard.
  UnsubscribeAll();
  rewardedAd = UnitAds::Sdk().CreateRewardedAd(adUnitId);
  SubscribeAll();
  rewardedAd->LoadAd(AdRequest::Builder().Build());
}

void RewardedAdButtonAdmob::SubscribeAll() {
  loaded_.Subscribe(rewardedAd->OnAdLoaded, [this] { RewardedAd_OnAdLoaded(); });
  earned_.Subscribe(rewardedAd->OnUserEarnedReward, [this](const AdReward& r) { RewardedAd_OnUserEarnedReward(r); });
  closed_.Subscribe(rewardedAd->OnAdClosed, [this] { RewardedAd_OnAdClosed(); });
}

void RewardedAdButtonAdmob::RewardedAd_OnAdLoaded() { button->interactable = true; }

void RewardedAdButtonAdmob::UserChoseToWatchAd() {
  if (!rewardedAd || !rewardedAd->IsLoaded()) return;
  RewardSeenAdMob().Raise(adUnitId, kReward);
  // The player asked for this one, so it is never held back; an interstitial gives way to it.
  InterstitialPacing::NoteFullScreen(scene());
  rewardedAd->Show();
}

void RewardedAdButtonAdmob::RewardedAd_OnUserEarnedReward(const AdReward& /*reward*/) {
  // One video grants once, however often the network repeats the notification.
  if (isRewarded) return;
  isRewarded = true;
  playerData->AddDiamonds(kReward);
  playerData->SaveData();
  std::string cash = std::to_string(playerData->Data().diamonds);
  UiManger* ui = UiManger::Instance();
  ui->UpdateCash(cash);
  ui->UpdateMainMenuCash(cash);
}

void RewardedAdButtonAdmob::RewardedAd_OnAdClosed() {
  UiManger::Instance()->ShowError(isRewarded ? RewardedAdsButton::kRewardedText
                                             : "You have not rewarded, as you skipped the video.");
  isRewarded = false;
  CreateAndLoadRewardedAd();
}

}  // namespace sb
