/*
 * Turns game events into analytics calls. Start first asks the service to check its dependencies,
 * then subscribes one handler to each of five game events; OnDestroy uses the stored tokens to
 * undo those subscriptions. The check answers through a callback that fills a record shared with
 * the component. The purchase, reward and share handlers read that record's flag first, and an
 * event that comes too early is dropped, not queued.
 */
#include "services/firebase_analytics.h"

#include "ads/double_diamond_rewarded_admob.h"
#include "ads/rewarded_ad_button_admob.h"
#include "engine/main_thread_queue.h"
#include "progress/ball.h"
#include "services/native_android_screenshot_sharing.h"
#include "ui/settings_ui.h"
#include "engine/log.h"

namespace sb {

using namespace analytics_names;

void FirebaseAnalytics::Start() {
  // The answer may arrive long after the subscriptions below are live, so handlers test the flag
  // themselves instead of relying on this order.
  FBChekc();
  purchased_ = Ball::BallPurchased().Subscribe([this](const std::string& id, uint32_t cost) { Ball_BallPurchased(id, cost); });
  doubleDiamond_ = DoubleDiamondRewardedAdmob::DoubleDiamondEarnedAdMob().Subscribe(
      [this](const std::string& unit) { DoubleDiamonButton_DoubleDiamondEarned(unit); });
  rewardSeen_ = RewardedAdButtonAdmob::RewardSeenAdMob().Subscribe(
      [this](const std::string& unit, uint32_t amount) { RewardedAdsButton_RewardSeen(unit, amount); });
  shared_ = NativeAndroidScreenshotSharing::ScreenShotShared().Subscribe([this] { Shared(); });
  tutorial_ = SettingsUi::TutorialOpened().Subscribe([this] { SettingsUi_TutorialOpened(); });
}

void FirebaseAnalytics::OnDestroy() {
  // The subscribed lambdas hold a bare this, so each one has to be removed before the component
  // goes; a new subscription in Start needs its own token and a line here.
  Ball::BallPurchased().Unsubscribe(purchased_);
  DoubleDiamondRewardedAdmob::DoubleDiamondEarnedAdMob().Unsubscribe(doubleDiamond_);
  RewardedAdButtonAdmob::RewardSeenAdMob().Unsubscribe(rewardSeen_);
  NativeAndroidScreenshotSharing::ScreenShotShared().Unsubscribe(shared_);
  SettingsUi::TutorialOpened().Unsubscribe(tutorial_);
}

void FirebaseAnalytics::FBChekc() {
  AnalyticsService& service = InstalledAnalytics::Get();
  // The callback captures this local copy instead of the component. The service is captured by
  // reference, so it must live until the callback has run.
  std::shared_ptr<Readiness> readiness = readiness_;
  // May run on a worker thread: it only writes the readiness record; the log line is handed over
  // to the main loop, as the log is not shared between threads.
  service.CheckAndFixDependenciesAsync([readiness, &service](DependencyStatus status) {
    if (status == DependencyStatus::Available) {
      // The name is written before the flag: the release store pairs with the acquire load in
      // isAppReady, so a thread that sees true also sees the whole name.
      readiness->app = service.DefaultAppName();
      readiness->isAppReady.store(true, std::memory_order_release);
      MainThreadQueue::Post([name = readiness->app] { Log::Info("Firebase App is: " + name); });
    } else if (status == DependencyStatus::UnavailableDisabled) {
      // Left out on purpose (a re-play, a build without analytics): nothing is wrong.
      MainThreadQueue::Post([] { Log::Info("Analytics are off in this game: no events are recorded"); });
    } else {
      MainThreadQueue::Post([status] {
        Log::Error(std::string("Could not resolve all Firebase dependencies: ") + DependencyStatusName(status));
      });
    }
  });
}

void FirebaseAnalytics::Ball_BallPurchased(const std::string& id, uint32_t cost) {
  if (!isAppReady()) return;
  // The cost is widened from unsigned 32 bits to signed 64, so an amount above 2147483647 stays
  // positive.
  InstalledAnalytics::Get().LogEvent(kEventSpendVirtualCurrency, {{std::string(kParameterItemName), id},
                                                                   {std::string(kParameterValue), static_cast<int64_t>(cost)},
                                                                   {std::string(kParameterVirtualCurrencyName), "diamonds"}});
}

void FirebaseAnalytics::DoubleDiamonButton_DoubleDiamondEarned(const std::string& adUnitId) {
  if (!isAppReady()) return;
  // This event brings only the ad unit, so the amount is a constant 30, unlike
  // RewardedAdsButton_RewardSeen, which reports the amount it is handed.
  InstalledAnalytics::Get().LogEvent(kEventEarnVirtualCurrency, {{std::string(kParameterValue), int64_t{30}},
                                                                  {std::string(kParameterVirtualCurrencyName), adUnitId}});
}

void FirebaseAnalytics::RewardedAdsButton_RewardSeen(const std::string& adUnitId, uint32_t amount) {
  if (!isAppReady()) return;
  InstalledAnalytics::Get().LogEvent(kEventEarnVirtualCurrency, {{std::string(kParameterValue), static_cast<int64_t>(amount)},
                                                                  {std::string(kParameterVirtualCurrencyName), adUnitId}});
}

void FirebaseAnalytics::Shared() {
  if (!isAppReady()) return;
  InstalledAnalytics::Get().LogEvent(kEventShare, {{std::string(kParameterContentType), "High Score & Link"},
                                                   {std::string(kParameterItemId), "Screen Shot"}});
}

void FirebaseAnalytics::SettingsUi_TutorialOpened() { InstalledAnalytics::Get().LogEvent(kEventTutorialBegin); }

}  // namespace sb
