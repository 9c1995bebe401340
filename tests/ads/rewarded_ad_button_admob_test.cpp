// The ad-unit network's 30-diamond video in the shop. The fake raises every notification on a
// thread of its own; nothing may happen before the main loop has taken it over.
#include <gtest/gtest.h>

#include "ads/rewarded_ad_button_admob.h"
#include "progress/player_data.h"
#include "tests/ads/ads_fixture.h"
#include "ui/ui_manger.h"
#include "engine/event.h"
#include "engine/game_object.h"
#include "engine/scene.h"
#include "engine/settings.h"
#include "engine/ui_button.h"

namespace sb::test {
namespace {

// Each test starts with the shop open, 100 diamonds saved and the first advert still loading. The
// tests raise the network's notifications through Advert() and run a frame for the button to act
// on them.
class RewardedAdButtonAdmobTest : public AdsFixture {
 protected:
  void SetUp() override {
    WriteSaveFile(R"({"diamonds": 100, "score": 0, "balls": [], "color": {"r": 0, "g": 0, "b": 0, "a": 1}})");
    // Subscribed before the shop opens, so no announcement can be missed; amounts are added up to
    // expose a repeated one.
    seen = RewardedAdButtonAdmob::RewardSeenAdMob().Subscribe([this](const std::string& id, uint32_t amount) {
      seenIds.push_back(id);
      seenAmount += amount;
    });
    OpenShop();
    button = Session().scene().FindObjectOfType<RewardedAdButtonAdmob>();
    ASSERT_NE(button, nullptr);
  }
  void TearDown() override { RewardedAdButtonAdmob::RewardSeenAdMob().Unsubscribe(seen); }

  // Follows the button's current advert, which is replaced after a showing, so a pointer kept
  // across a close refers to the old one.
  FakeRewardedAd* Advert() const { return static_cast<FakeRewardedAd*>(button->rewardedAd.get()); }
  // Finishing the load is not enough on its own: the frame is what makes the button pressable.
  void Loaded() {
    Advert()->FinishLoading();
    RunFrame();
  }

  RewardedAdButtonAdmob* button = nullptr;
  EventToken seen;
  std::vector<std::string> seenIds;
  uint32_t seenAmount = 0;
};

TEST_F(RewardedAdButtonAdmobTest, LoadsForTheUnitOfTheSettingsAndWaitsForTheMainLoop) {
  ASSERT_NE(Advert(), nullptr);
  EXPECT_EQ(Advert()->unitId, Settings::Get("rewardedAdUnitId"));
  EXPECT_EQ(Advert()->loads, 1);
  EXPECT_FALSE(button->button->interactable);
  Advert()->FinishLoading();
  EXPECT_FALSE(button->button->interactable) << "a handler ran on the network's thread";
  RunFrame();
  EXPECT_TRUE(button->button->interactable);
}

TEST_F(RewardedAdButtonAdmobTest, ATapWhileLoadingDoesNothing) {
  // Called directly because the button is not interactable while loading; the method has to refuse
  // by itself.
  button->UserChoseToWatchAd();
  EXPECT_EQ(Advert()->shows, 0);
  EXPECT_TRUE(seenIds.empty());
}

// The tap raises the event with 30, the reward brings 100 to 130 and saves it, and the
// congratulation waits for the close. A second reward from the same showing must not make it 160.
TEST_F(RewardedAdButtonAdmobTest, TheRewardCreditsAtOnceAndCongratulatesAtClose) {
  Loaded();
  ClickButton(button->button);
  EXPECT_EQ(Advert()->shows, 1);
  EXPECT_EQ(seenIds, std::vector<std::string>{Settings::Get("rewardedAdUnitId")});
  EXPECT_EQ(seenAmount, 30u);
  Advert()->EarnReward();
  Advert()->EarnReward();  // a network repeating itself grants nothing more
  RunFrame();
  EXPECT_EQ(Progress()->Data().diamonds, 130u);
  EXPECT_EQ(SavedDiamonds(), 130u);
  EXPECT_EQ(Ui()->HighLabel->text, "130");
  EXPECT_EQ(Ui()->mainMenuDiamond->text, "Diamonds : 130");
  EXPECT_FALSE(BannerShown());

  // Kept so that the advert found after the close can be told from the one that was shown.
  FakeRewardedAd* shown = Advert();
  shown->Close();
  RunFrame();
  EXPECT_EQ(Banner(), "\"Congratulations\"\nYou have been rewarded\" 30 Diamond");
  EXPECT_NE(Advert(), shown) << "a fresh advert after every showing";
  EXPECT_EQ(Advert()->loads, 1);
  EXPECT_FALSE(button->button->interactable);
  // Cleared at the close, so the next advert does not start out as already rewarded.
  EXPECT_FALSE(button->isRewarded);
}

TEST_F(RewardedAdButtonAdmobTest, ClosedEarlyTheChoiceIsCountedButNoDiamonds) {
  Loaded();
  ClickButton(button->button);
  Advert()->Close();
  RunFrame();
  EXPECT_EQ(seenAmount, 30u) << "raised when the player chose to watch";
  EXPECT_EQ(Progress()->Data().diamonds, 100u);
  EXPECT_EQ(Banner(), "You have not rewarded, as you skipped the video.");
  // The one that was closed and the replacement loaded after it.
  EXPECT_EQ(units.rewarded.size(), 2u);
}

// Loading ends while the shop is shut, so reopening has to look at the advert's state instead of
// waiting for a notification that has already passed. Reward and close are then handled in a
// single frame, and still credit 30.
TEST_F(RewardedAdButtonAdmobTest, TheButtonStillWorksAfterTheShopClosesAndOpensAgain) {
  ClickButton(Named("ShopPanel")->Find("Card/CloseButton")->GetComponent<Button>());
  RunFrames(30);
  Advert()->FinishLoading();  // heard by nobody while the shop is shut
  RunFrame();
  OpenShop();
  EXPECT_TRUE(button->button->interactable);
  ClickButton(button->button);
  EXPECT_EQ(Advert()->shows, 1);
  Advert()->EarnReward();
  Advert()->Close();
  RunFrame();
  EXPECT_EQ(Progress()->Data().diamonds, 130u);
  // Closing and reopening must leave one click listener; a second would make one tap count twice.
  EXPECT_EQ(button->button->onClick.RuntimeListenerCount(), 1u);
}

}  // namespace
}  // namespace sb::test
