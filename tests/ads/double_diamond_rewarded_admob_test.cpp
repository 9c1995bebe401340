// The ad-unit network's doubling offer on the game-over panel.
#include <gtest/gtest.h>

#include "ads/double_diamond_rewarded_admob.h"
#include "gameplay/player_script.h"
#include "progress/player_data.h"
#include "tests/ads/ads_fixture.h"
#include "ui/ui_manger.h"
#include "engine/event.h"
#include "engine/game_object.h"
#include "engine/scene.h"
#include "engine/settings.h"

namespace sb::test {
namespace {

// Runs at 0.05 s a frame, so twenty frames are a second. The tests play the network's part by hand
// through Advert(), then run a frame so that the offer can act on what was raised.
class DoubleDiamondAdmobTest : public AdsFixture {
 protected:
  void SetUp() override {
    dt = 0.05f;
    chose = DoubleDiamondRewardedAdmob::DoubleDiamondEarnedAdMob().Subscribe(
        [this](const std::string& id) { choices.push_back(id); });
  }
  // The handler captures this fixture while the event belongs to the class, so it must not stay
  // subscribed after the test.
  void TearDown() override { DoubleDiamondRewardedAdmob::DoubleDiamondEarnedAdMob().Unsubscribe(chose); }

  DoubleDiamondRewardedAdmob* Offer() {
    return Session().scene().FindObjectOfType<DoubleDiamondRewardedAdmob>(true);
  }
  // Looked up afresh at each call, since the offer owns the advert. The unchecked cast relies on
  // the fixture's network handing out fakes.
  FakeRewardedAd* Advert() { return static_cast<FakeRewardedAd*>(Offer()->rewardedAd.get()); }
  // A run ended with so many diamonds, and the offer's advert loaded.
  void Offered(uint32_t diamonds) {
    // The run has to end first: the offer asks for its advert when it is first shown, and there is
    // nothing to finish loading before that.
    EndRunWith(diamonds);
    Advert()->FinishLoading();
    RunFrames(10);  // the game-over card has grown
  }
  void Tap() { ClickButton(Offer()->button); }

  EventToken chose;
  std::vector<std::string> choices;
};

TEST_F(DoubleDiamondAdmobTest, LoadsOnTheFirstShowingAndStartsTheOfferOnceLoaded) {
  EndRunWith(0);
  ASSERT_NE(Advert(), nullptr);
  EXPECT_EQ(Advert()->loads, 1);
  EXPECT_FALSE(Offer()->button->interactable);
  EXPECT_FALSE(Offer()->countdownText->gameObject().activeSelf());
  Advert()->FinishLoading();
  // The loaded notification takes effect in this frame, which also starts the countdown; the
  // seconds below are counted from its end.
  RunFrame();
  EXPECT_TRUE(Offer()->button->interactable);
  EXPECT_TRUE(Offer()->countdownText->gameObject().activeSelf());
  EXPECT_TRUE(Offer()->messageText->gameObject().activeSelf());
  std::vector<std::string> seen;
  for (int second = 1; second <= 5; ++second) {
    RunFrames(20);
    seen.push_back(Offer()->countdownText->text);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"4", "3", "2", "1", "0"}));
  EXPECT_FALSE(Offer()->gameObject().activeSelf());
}

// The tap announces the choice before any reward. The balance already holds the run's 5, so one
// doubling adds 5 more and the label reads 10; the repeated reward must not make it 15.
TEST_F(DoubleDiamondAdmobTest, AWatchedVideoDoublesTheRunSilently) {
  Offered(5);
  uint32_t balance = Progress()->Data().diamonds;
  Tap();
  EXPECT_EQ(choices, std::vector<std::string>{Settings::Get("rewardedAdUnitId")});
  EXPECT_EQ(Advert()->shows, 1);
  // Wipes the saved balance, so the figure read back below can only come from the doubling's own
  // save.
  TempFolder::WriteText(SaveFile(), "{}");
  Advert()->EarnReward();
  Advert()->EarnReward();
  Advert()->Close();
  RunFrame();
  EXPECT_EQ(Progress()->Data().diamonds, balance + 5);
  EXPECT_EQ(SavedDiamonds(), balance + 5);
  EXPECT_EQ(Ui()->diamondsText->text, "10");
  EXPECT_FALSE(Offer()->gameObject().activeSelf());
  EXPECT_FALSE(BannerShown());
}

TEST_F(DoubleDiamondAdmobTest, AFailedLoadLeavesAButtonThatCannotBePressed) {
  EndRunWith(5);
  Advert()->FailLoading();
  // Six seconds, longer than a countdown, so the offer would be hidden by now if one had started.
  RunFrames(120);
  EXPECT_TRUE(Offer()->gameObject().activeSelf());
  EXPECT_FALSE(Offer()->button->interactable);
  EXPECT_FALSE(Offer()->countdownText->gameObject().activeSelf());
  EXPECT_FALSE(Offer()->messageText->gameObject().activeSelf());
}

// Closing without a reward counts as skipping: the message appears and the offer hides, but the
// balance keeps just the run's own 5.
TEST_F(DoubleDiamondAdmobTest, ClosedEarlyTheOfferGoes) {
  Offered(5);
  uint32_t balance = Progress()->Data().diamonds;
  Tap();
  Advert()->Close();
  RunFrame();
  EXPECT_EQ(Banner(), "You Skip you miss....");
  EXPECT_FALSE(Offer()->gameObject().activeSelf());
  EXPECT_EQ(Progress()->Data().diamonds, balance);
  EXPECT_EQ(choices.size(), 1u) << "the choice is counted all the same";
}

TEST_F(DoubleDiamondAdmobTest, AFailedShowFreezesTheCountdownAndKeepsTheButton) {
  Offered(5);
  Tap();
  // Half a second has passed since loading, so most of the count is left. The six seconds after
  // the failure would use it up if it ran on.
  std::string frozen = Offer()->countdownText->text;
  Advert()->FailShowing();
  RunFrames(120);
  EXPECT_EQ(Banner(), "The ad did not finish due to an error.");
  EXPECT_TRUE(Offer()->gameObject().activeSelf());
  EXPECT_EQ(Offer()->countdownText->text, frozen);
  EXPECT_EQ(Ui()->diamondsText->text, "5");
}

}  // namespace
}  // namespace sb::test
