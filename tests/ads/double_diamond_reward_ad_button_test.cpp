// The placement network's doubling offer on the game-over panel: its countdown, the doubling
// rule and the outcomes of its video.
#include <gtest/gtest.h>

#include "ads/double_diamond_reward_ad_button.h"
#include "gameplay/player_script.h"
#include "progress/player_data.h"
#include "tests/ads/ads_fixture.h"
#include "ui/ui_manger.h"
#include "engine/event.h"
#include "engine/game_object.h"
#include "engine/scene.h"

namespace sb::test {
namespace {

class DoubleDiamondOfferTest : public AdsFixture {
 protected:
  void SetUp() override {
    dt = 0.05f;
    placement.defaultReady = true;
    placement.ready = {"DoubleDiamond"};
    earned = DoubleDiamondRewardAdButton::DoubleDiamondEarned().Subscribe(
        [this](const std::string& id) { earnedIds.push_back(id); });
  }
  // The event belongs to the class, not to one offer, and its handler captures this fixture, so it
  // has to come off before the fixture is destroyed.
  void TearDown() override { DoubleDiamondRewardAdButton::DoubleDiamondEarned().Unsubscribe(earned); }

  // The argument lets the search reach inactive objects: tests ask for the offer after it has
  // hidden itself and use the pointer unchecked.
  DoubleDiamondRewardAdButton* Offer() {
    return Session().scene().FindObjectOfType<DoubleDiamondRewardAdButton>(true);
  }
  // Taps the offer and hands over the video's result. No frame runs after DeliverAll, so a test
  // that checks at once sees what the notification itself did.
  void Finish(ShowResult result) {
    RunSeconds(0.5f);  // the game-over card has grown
    ClickButton(Offer()->rewardButton);
    placement.QueueFinish("DoubleDiamond", result);
    placement.DeliverAll();
  }
  // Whole seconds of frames, counted from the frame the offer started.
  void RunSeconds(float seconds) { RunFrames(static_cast<int>(seconds / dt + 0.5f)); }

  EventToken earned;
  std::vector<std::string> earnedIds;
};

// The label starts at 5, so the first look, twenty frames later, reads 4. At the fifth second it
// reads 0 and the offer is hidden; the object is deactivated rather than destroyed, so the pointer
// still works.
TEST_F(DoubleDiamondOfferTest, CountsDownFromFiveAndGoes) {
  EndRunWith(0);
  DoubleDiamondRewardAdButton* offer = Offer();
  EXPECT_TRUE(offer->messageText->gameObject().activeSelf());
  std::vector<std::string> seen;
  for (int second = 1; second <= 5; ++second) {
    RunSeconds(1);
    seen.push_back(offer->countdownText->text);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"4", "3", "2", "1", "0"}));
  EXPECT_FALSE(offer->gameObject().activeSelf());
}

TEST_F(DoubleDiamondOfferTest, ATapFreezesTheCountdown) {
  EndRunWith(0);
  // Fifty frames: the label went to 4 after one second and to 3 after two.
  RunSeconds(2.5f);
  ClickButton(Offer()->rewardButton);
  // No result is queued, so the video is still pending. Six more seconds would have used up the
  // count had it kept running.
  RunSeconds(6);
  EXPECT_EQ(Offer()->countdownText->text, "3");
  EXPECT_TRUE(Offer()->gameObject().activeSelf());
  EXPECT_EQ(placement.shows, std::vector<std::string>{"DoubleDiamond"});
}

TEST_F(DoubleDiamondOfferTest, NotReadyWhenShownMeansNoCountdownAndNoMessage) {
  // Must come before the run ends, because readiness is looked at when the offer appears.
  placement.ready.clear();
  EndRunWith(0);
  RunSeconds(6);
  EXPECT_TRUE(Offer()->gameObject().activeSelf());
  EXPECT_FALSE(Offer()->messageText->gameObject().activeSelf());
  EXPECT_EQ(Offer()->countdownText->text, "5");
}

struct Doubling {
  const char* name;
  uint32_t runDiamonds;
  const char* label;
};

class DoubleDiamondRule : public DoubleDiamondOfferTest, public testing::WithParamInterface<Doubling> {};

// With 7 diamonds, 50 + 7 = 57 is saved when the run ends, then the video adds 7 more for 64,
// while the label shows the run's own 14. A run of 0 changes no number, yet the save, the event
// and the hiding still have to happen.
TEST_P(DoubleDiamondRule, AFinishedVideoCountsTheRunTwice) {
  WriteSaveFile(R"({"diamonds": 50, "score": 0, "balls": [], "color": {"r": 0, "g": 0, "b": 0, "a": 1}})");
  uint32_t d = GetParam().runDiamonds;
  EndRunWith(d);
  ASSERT_EQ(SavedDiamonds(), 50 + d) << "the end of the run added them once";
  TempFolder::WriteText(SaveFile(), "{}");  // so the doubling's own write shows
  Finish(ShowResult::Finished);
  EXPECT_EQ(Progress()->Data().diamonds, 50 + 2 * d);
  EXPECT_EQ(SavedDiamonds(), 50 + 2 * d);
  EXPECT_EQ(Ui()->diamondsText->text, GetParam().label);
  EXPECT_EQ(Player()->diamondNum, 2 * d);
  EXPECT_FALSE(Offer()->gameObject().activeSelf());
  EXPECT_EQ(earnedIds, std::vector<std::string>{"DoubleDiamond"});
  EXPECT_FALSE(placement.Registered(Offer()));
}

INSTANTIATE_TEST_SUITE_P(RunDiamonds, DoubleDiamondRule,
                         testing::Values(Doubling{"Seven", 7, "14"}, Doubling{"None", 0, "0"}),
                         [](const auto& c) { return std::string(c.param.name); });

struct Unrewarded {
  const char* name;
  ShowResult result;
  const char* message;
  bool offerStays;
};

class DoubleDiamondOutcome : public DoubleDiamondOfferTest, public testing::WithParamInterface<Unrewarded> {};

TEST_P(DoubleDiamondOutcome, NoDoublingAndItsMessage) {
  EndRunWith(7);
  // Taken after the run ended, so its 7 diamonds are already included.
  uint32_t balance = Progress()->Data().diamonds;
  Finish(GetParam().result);
  // Outlasts a full countdown, so a failed video's offer that is still there has not resumed
  // counting.
  RunSeconds(6);
  EXPECT_EQ(Progress()->Data().diamonds, balance);
  EXPECT_EQ(Ui()->diamondsText->text, "7");
  EXPECT_EQ(Banner(), GetParam().message);
  EXPECT_EQ(Offer()->gameObject().activeSelf(), GetParam().offerStays);
  EXPECT_TRUE(earnedIds.empty());
  EXPECT_FALSE(placement.Registered(Offer()));
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, DoubleDiamondOutcome,
    testing::Values(Unrewarded{"Skipped", ShowResult::Skipped, "You Skip you miss....", false},
                    Unrewarded{"Failed", ShowResult::Failed, "The ad did not finish due to an error.", true}),
    [](const auto& c) { return std::string(c.param.name); });

// A failure takes the listener off, so the offer must be listening again when the second result
// arrives. Two showings double the run once, from 7 to 14.
TEST_F(DoubleDiamondOfferTest, AFailedVideoCanBeTriedAgain) {
  EndRunWith(7);
  Finish(ShowResult::Failed);
  Finish(ShowResult::Finished);
  EXPECT_EQ(Ui()->diamondsText->text, "14");
  EXPECT_EQ(placement.shows.size(), 2u);
}

}  // namespace
}  // namespace sb::test
