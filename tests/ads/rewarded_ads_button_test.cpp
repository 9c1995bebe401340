// The placement network's 30-diamond video in the shop: its outcomes, its listener registration
// and the pulse after a refused purchase.
#include <gtest/gtest.h>

#include "ads/rewarded_ads_button.h"
#include "progress/ball.h"
#include "progress/player_data.h"
#include "tests/ads/ads_fixture.h"
#include "ui/ui_manger.h"
#include "engine/event.h"
#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/scene.h"
#include "engine/transform.h"
#include "engine/tween_manager.h"

namespace sb::test {
namespace {

// Opens the shop with 100 diamonds saved and the placements ready. Results are queued on the fake
// network and reach the button when delivered, provided it is registered.
class RewardedAdsButtonTest : public AdsFixture {
 protected:
  void SetUp() override {
    WriteSaveFile(R"({"diamonds": 100, "score": 0, "balls": [], "color": {"r": 0, "g": 0, "b": 0, "a": 1}})");
    placement.defaultReady = true;
    // Adds up the amounts, so a reward announced twice would show as 60 instead of 30. The handler
    // captures this fixture, hence the unsubscribing in TearDown.
    seen = RewardedAdsButton::RewardSeen().Subscribe([this](const std::string& id, uint32_t amount) {
      seenIds.push_back(id);
      seenAmount += amount;
    });
    OpenShop();
    button = Session().scene().FindObjectOfType<RewardedAdsButton>();
    ASSERT_NE(button, nullptr);
  }
  void TearDown() override { RewardedAdsButton::RewardSeen().Unsubscribe(seen); }

  // A tap on the button, then the network's finish notification.
  void WatchTo(const std::string& placementId, ShowResult result) {
    // The tap has to come first, because that is when the button registers; a result delivered
    // earlier would not be heard.
    ClickButton(button->rewardButton);
    placement.QueueFinish(placementId, result);
    placement.DeliverAll();
    RunFrame();
  }

  RewardedAdsButton* button = nullptr;
  EventToken seen;
  std::vector<std::string> seenIds;
  uint32_t seenAmount = 0;
};

// The tap registers the button and the first finish grants 100 + 30 = 130 and takes the
// registration off again, so the second finish adds nothing. The checks follow DeliverAll without
// a frame: the grant happens inside the notification.
TEST_F(RewardedAdsButtonTest, AFinishedVideoGrantsThirtyDiamondsOnce) {
  EXPECT_TRUE(button->rewardButton->interactable);
  ClickButton(button->rewardButton);
  EXPECT_EQ(placement.shows, std::vector<std::string>{"rewardedVideo"});
  EXPECT_TRUE(placement.Registered(button));
  placement.QueueFinish("rewardedVideo", ShowResult::Finished);
  placement.QueueFinish("rewardedVideo", ShowResult::Finished);  // a network repeating itself
  placement.DeliverAll();

  EXPECT_EQ(Progress()->Data().diamonds, 130u);
  EXPECT_EQ(SavedDiamonds(), 130u);
  EXPECT_EQ(Ui()->HighLabel->text, "130");
  EXPECT_EQ(Banner(), "\"Congratulations\"\nYou have been rewarded\" 30 Diamond");
  EXPECT_EQ(seenIds, std::vector<std::string>{"rewardedVideo"});
  EXPECT_EQ(seenAmount, 30u);
  EXPECT_FALSE(placement.Registered(button));
}

struct Unrewarded {
  const char* name;
  const char* placementId;
  ShowResult result;
  const char* message;  // "" when nothing is shown
};

class RewardedAdsButtonOutcome : public RewardedAdsButtonTest, public testing::WithParamInterface<Unrewarded> {};

// Whatever the result, the button stops listening. That holds for another placement's finish too,
// which gives neither diamonds nor a message.
TEST_P(RewardedAdsButtonOutcome, NoDiamondsNoEventAndTheListenerGoes) {
  WatchTo(GetParam().placementId, GetParam().result);
  EXPECT_EQ(Progress()->Data().diamonds, 100u);
  EXPECT_EQ(SavedDiamonds(), 100u);
  EXPECT_TRUE(seenIds.empty());
  // Stands for "no message" with an empty text, so the case that shows nothing fits the same
  // comparison.
  EXPECT_EQ(BannerShown() ? Banner() : "", GetParam().message);
  EXPECT_FALSE(placement.Registered(button));
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, RewardedAdsButtonOutcome,
    testing::Values(
        Unrewarded{"Skipped", "rewardedVideo", ShowResult::Skipped, "You have not rewarded, as you skipped the video."},
        Unrewarded{"Failed", "rewardedVideo", ShowResult::Failed, "The ad did not finish due to an error."},
        Unrewarded{"AnotherPlacementFinished", "DoubleDiamond", ShowResult::Finished, ""}),
    [](const auto& c) { return std::string(c.param.name); });

TEST_F(RewardedAdsButtonTest, ReadinessHeardOnlyWhileRegistered) {
  // Cleared by hand so that a readiness notification, if it were heard, would show by switching it
  // back on.
  button->rewardButton->interactable = false;
  placement.QueueReady("rewardedVideo");
  placement.DeliverAll();
  EXPECT_FALSE(button->rewardButton->interactable) << "not registered before a tap";

  // The button must be pressable for the tap that registers it; it is then cleared again to watch
  // for the readiness.
  button->rewardButton->interactable = true;
  ClickButton(button->rewardButton);
  button->rewardButton->interactable = false;
  placement.QueueReady("video");
  placement.QueueReady("rewardedVideo");
  // Hands over one queued notification, the other placement's, so the two can be checked
  // separately.
  placement.Deliver();
  EXPECT_FALSE(button->rewardButton->interactable) << "another placement's readiness";
  placement.Deliver();
  EXPECT_TRUE(button->rewardButton->interactable);
}

// A refused purchase pulses this button to point at the free diamonds. The second refusal comes
// while the first pulse is still running, so two tweens overlap on one object and must still end
// at exactly the original scale.
TEST_F(RewardedAdsButtonTest, TwoRefusedPurchasesGiveTwoPulsesEachBackToOne) {
  Ball* dear = nullptr;
  std::vector<Ball*> balls;
  Session().scene().FindObjectsOfType(balls);
  // Looks for a ball that costs more than the 100 diamonds saved, so that buying it is refused; if
  // several do, the last one found is used.
  for (Ball* b : balls)
    if (b->ballData->Cost() > 100) dear = b;
  ASSERT_NE(dear, nullptr);
  const TweenManager& tweens = Session().scene().tweens();
  const GameObject* pulsing = &button->gameObject();
  ClickButton(dear->button);
  ClickButton(dear->button);
  // The second pulse neither replaces the first nor is swallowed by it.
  EXPECT_EQ(tweens.ActiveCountOn(pulsing), 2u);
  EXPECT_GT(button->transform().localScale.get().x, 1.0f);
  RunFrames(20);  // past 0.29 s: both are on their way back
  EXPECT_EQ(tweens.ActiveCountOn(pulsing), 2u);
  // Forty frames in all, enough for both pulses to have grown and shrunk back.
  RunFrames(20);
  EXPECT_EQ(tweens.ActiveCountOn(pulsing), 0u);
  EXPECT_EQ(button->transform().localScale, Vec3::One());
}

}  // namespace
}  // namespace sb::test
