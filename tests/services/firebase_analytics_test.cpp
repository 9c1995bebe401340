// Analytics in the real scene with a service whose readiness check the test answers.
#include <gtest/gtest.h>

#include <thread>

#include "ads/double_diamond_rewarded_admob.h"
#include "ads/rewarded_ad_button_admob.h"
#include "engine/main_thread_queue.h"
#include "progress/ball.h"
#include "sdk/services/fake_analytics.h"
#include "services/firebase_analytics.h"
#include "services/native_android_screenshot_sharing.h"
#include "gameplay/player_script.h"
#include "tests/support/game_fixture.h"
#include "ui/settings_ui.h"
#include "engine/world.h"

namespace sb::test {
namespace {

using Logged = FakeAnalytics::Logged;

// Checks which game actions become analytics events before, after and without a successful
// readiness check. The fake service is installed before SetUp runs the first frames, so the scene
// starts its check against it and then waits for the test's answer. Tests raise the game's static
// events directly instead of playing, and compare the fake's recorded list.
class FirebaseAnalyticsTest : public RunFixture {
 protected:
  void SetUp() override { RunFrames(2); }
  // The order of these calls is the order of the events expected by the tests that compare the
  // whole list.
  static void RaiseAll() {
    Ball::BallPurchased().Raise("3", 500);
    RewardedAdButtonAdmob::RewardSeenAdMob().Raise("unit-r", 30);
    DoubleDiamondRewardedAdmob::DoubleDiamondEarnedAdMob().Raise("unit-d");
    NativeAndroidScreenshotSharing::ScreenShotShared().Raise();
    SettingsUi::TutorialOpened().Raise();
  }
  FakeAnalytics analytics;
  // Declared after the fake it refers to, so it is destroyed first and the installed service does
  // not outlive its object.
  ScopedInstall<InstalledAnalytics, FakeAnalytics> installed{analytics};
};

// This event is expected in every readiness state, so the tests share one value for it.
const Logged kTutorial{"tutorial_begin", {}};

TEST_F(FirebaseAnalyticsTest, BeforeReadinessOnlyTheTutorialEventIsLogged) {
  ASSERT_TRUE(analytics.checkStarted());
  RaiseAll();
  EXPECT_EQ(analytics.events, std::vector<Logged>{kTutorial});
}

TEST_F(FirebaseAnalyticsTest, OnceReadyEachActionIsOneEventWithItsParametersInOrder) {
  analytics.Answer(DependencyStatus::Available);
  RunFrame();
  EXPECT_TRUE(log.Has(LogLevel::Info, {"Firebase App is: [DEFAULT]"}));
  RaiseAll();
  std::vector<Logged> want{
      {"spend_virtual_currency", {{"item_name", "3"}, {"value", int64_t{500}}, {"virtual_currency_name", "diamonds"}}},
      {"earn_virtual_currency", {{"value", int64_t{30}}, {"virtual_currency_name", "unit-r"}}},
      {"earn_virtual_currency", {{"value", int64_t{30}}, {"virtual_currency_name", "unit-d"}}},
      {"share", {{"content_type", "High Score & Link"}, {"item_id", "Screen Shot"}}},
      kTutorial,
  };
  EXPECT_EQ(analytics.events, want);
}

TEST_F(FirebaseAnalyticsTest, DoubleDiamondValueIsThirtyWhateverTheRunsDiamonds) {
  analytics.Answer(DependencyStatus::Available);
  Player()->diamondNum = 7;
  // No frame runs after the answer, so the event must be accepted at once. The player holds 7
  // diamonds, yet the logged value stays 30.
  DoubleDiamondRewardedAdmob::DoubleDiamondEarnedAdMob().Raise("unit-d");
  ASSERT_EQ(analytics.events.size(), 1u);
  EXPECT_EQ(analytics.events[0].parameters[0], AnalyticsParameter("value", int64_t{30}));
}

TEST_F(FirebaseAnalyticsTest, AFailedCheckIsLoggedByStatusAndNothingButTheTutorialFollows) {
  analytics.Answer(DependencyStatus::UnavailablePermission);
  RunFrame();
  EXPECT_TRUE(log.Has(LogLevel::Error, {"Could not resolve all Firebase dependencies: UnavailablePermission"}));
  RaiseAll();
  EXPECT_EQ(analytics.events, std::vector<Logged>{kTutorial});
}

TEST_F(FirebaseAnalyticsTest, ACheckAnsweredFromAnotherThreadAfterTheSceneIsGoneTouchesNothingOfIt) {
  session.reset();
  std::thread late(InThisWorld([this] { analytics.Answer(DependencyStatus::Available); }));
  // Joining first makes sure the answer has been given before the queue is drained. The scene is
  // gone and runs no more frames, so the test drains the queue by hand.
  late.join();
  MainThreadQueue::Drain();
  EXPECT_TRUE(log.Has(LogLevel::Info, {"Firebase App is: "}));
}

}  // namespace
}  // namespace sb::test
