// The daily reward calendar and its window in the real scene, with the launch's wall clock and
// the stored streak prepared in the preference file.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "audio/audio_manager.h"
#include "progress/player_data.h"
#include "services/daily_rewards.h"
#include "services/daily_rewards_interface.h"
#include "services/integration_daily_rewards.h"
#include "tests/support/game_fixture.h"
#include "ui/ui_manger.h"

namespace sb::test {
namespace {

// Runs the reward calendar through whole launches and checks what the player sees, what is
// credited and what is stored. A test writes the preference file first, because the first frame
// starts the launch that reads it. It then runs frames, clicks the window's buttons or moves the
// calendar's debug offset, and compares calendar, window, player data and preferences. Resetting
// the session ends a launch, and the next frame starts another over the same files.
class DailyRewardsTest : public RunFixture {
 protected:
  // The claim time `ago` before launch, as the calendar writes it, and the day of that claim.
  std::string ClaimedAgo(TimeSpan ago) const {
    // A negative span gives a claim time in the future: -30 hours is written as launch plus 30
    // hours, which is how a clock set back is imitated.
    return (LocalDateTime::FromUnixSeconds(wallClock) + TimeSpan{-ago.ticks}).ToRoundTripString();
  }
  // Both arguments are pasted in as raw JSON members, so callers supply the quotes and commas
  // themselves. This lets the bad-key cases put a value of the wrong type in either section.
  void WritePrefs(const std::string& ints, const std::string& strings) const {
    TempFolder::WriteText(PrefsFile(), "{\"ints\": {" + ints + "}, \"strings\": {" + strings + "}}");
  }
  void WriteStreak(TimeSpan ago, int lastReward) const {
    WritePrefs("\"LastReward\": " + std::to_string(lastReward), "\"LastRewardTime\": \"" + ClaimedAgo(ago) + "\"");
  }
  static DailyRewards* Calendar() { return DailyRewards::_instance->get(); }
  static DailyRewardsInterface* Window() { return Calendar()->GetComponent<DailyRewardsInterface>(); }
  bool WindowOpen() const { return Window()->canvas->gameObject().activeSelf(); }
};

// Days count from 1 here, so a wantAvailable of 0 means that nothing can be claimed yet.
// wantLastReward is the stored day after the check, which a reset turns back to 0.
struct StreakCase {
  const char* name;
  std::optional<TimeSpan> ago;  // none: nothing stored
  int lastReward;
  int wantAvailable;
  int wantLastReward;
  const char* log;  // an info line expected, or ""
};

class StreakTest : public DailyRewardsTest, public testing::WithParamInterface<StreakCase> {};

TEST_P(StreakTest, DayDueFollowsTheTimeSinceTheLastClaim) {
  const StreakCase& c = GetParam();
  if (c.ago) WriteStreak(*c.ago, c.lastReward);
  RunFrames(2);
  EXPECT_EQ(Calendar()->availableReward, c.wantAvailable);
  EXPECT_EQ(Calendar()->lastReward, c.wantLastReward);
  // An empty expected text has the terminator as its first character, so the log check is skipped
  // for that case.
  if (*c.log) {
    EXPECT_TRUE(log.Has(LogLevel::Info, {c.log}));
  }
  EXPECT_EQ(WindowOpen(), true) << "keepOpen holds the window open";
  EXPECT_EQ(Window()->buttonClaim->gameObject().activeSelf(), c.wantAvailable > 0);
}

// A day falls due from 24 hours and the streak is lost at 48: after day 3, 47 hours give day 4,
// but 48 hours give day 1 and a last reward of 0. Day 7 is the last, so 30 hours after it the
// calendar starts over at day 1. A claim dated 30 hours ahead still makes the next day due, while
// the log keeps the minus sign.
INSTANTIATE_TEST_SUITE_P(
    Streaks, StreakTest,
    testing::Values(StreakCase{"NothingStored", std::nullopt, 0, 1, 0, ""},
                    StreakCase{"TwentyThreeFiftyNine", TimeSpan::FromMinutes(23 * 60 + 59), 1, 0, 1, " Last claim was 23 hours ago."},
                    StreakCase{"TwentyFourHours", TimeSpan::FromHours(24), 1, 2, 1, " Player can claim prize 2"},
                    StreakCase{"FortySevenHoursAfterDayThree", TimeSpan::FromHours(47), 3, 4, 3, " Player can claim prize 4"},
                    StreakCase{"FortyEightHoursResets", TimeSpan::FromHours(48), 3, 1, 0, " Prize reset "},
                    StreakCase{"AfterTheLastDay", TimeSpan::FromHours(30), 7, 1, 0, ""},
                    StreakCase{"ClockSetBackThirtyHours", TimeSpan::FromHours(-30), 2, 3, 2, " Last claim was -30 hours ago."}),
    [](const testing::TestParamInfo<StreakCase>& i) { return i.param.name; });

TEST_F(DailyRewardsTest, CountdownIsTheTimeLeftToTheNextDay) {
  WriteStreak(TimeSpan::FromMinutes(23 * 60 + 59), 1);
  RunFrame();
  EXPECT_NEAR(Calendar()->GetTimeDifference().TotalSeconds(), 60, 0.02) << "less the first frame";
  RunFrame();
  // The stored gap leaves one minute, and the frames already run take a little off it. The text
  // drops fractions of a second, so it shows 59 seconds and not a full minute.
  EXPECT_EQ(Window()->textTimeDue->text, "Come back in 00:00:59 for your next reward");
  // A minute later the window switches to the due display by itself.
  for (int i = 0; i < 62 * 60; ++i) RunFrame();
  EXPECT_EQ(Window()->textTimeDue->text, "You can claim your reward!");
  EXPECT_EQ(Calendar()->availableReward, 2);
}

TEST_F(DailyRewardsTest, FirstLaunchClaimCreditsSavesAndAnnounces) {
  RunFrames(2);
  ASSERT_TRUE(WindowOpen());
  EXPECT_EQ(Window()->textTimeDue->text, "You can claim your reward!");
  ASSERT_EQ(Window()->dailyRewardsUI.size(), 7u);
  EXPECT_EQ(Window()->dailyRewardsUI[0]->textDay->text, "Day 1");
  EXPECT_EQ(Window()->dailyRewardsUI[0]->textReward->text, "10");
  EXPECT_EQ(Window()->dailyRewardsUI[0]->imageRewardBackground->color, Window()->dailyRewardsUI[0]->colorClaim);
  EXPECT_EQ(Window()->dailyRewardsUI[1]->imageRewardBackground->color, Window()->dailyRewardsUI[1]->colorUnclaimed);
  // The starting value is neither the 0 before the credit nor the 10 after it, so the check below
  // also fails if the subscriber is not called.
  uint32_t seenBySubscriber = 99;
  EventToken token = Calendar()->onClaimPrize.Subscribe([&](int) { seenBySubscriber = PlayerData::Instance()->Data().diamonds; });

  ClickButton(Window()->buttonClaim);
  Calendar()->onClaimPrize.Unsubscribe(token);
  EXPECT_EQ(seenBySubscriber, 0u) << "subscribers run before the credit";
  EXPECT_EQ(Progress()->Data().diamonds, 10u);
  // The file is read straight after the click with no frame in between, so the claim itself must
  // have written the save.
  EXPECT_NE(TempFolder::ReadText(SaveFile()).find("\"diamonds\": 10"), std::string::npos);
  EXPECT_EQ(PlayerPrefs::GetInt("LastReward"), 1);
  EXPECT_TRUE(LocalDateTime::ParseRoundTrip(PlayerPrefs::GetString("LastRewardTime")));
  EXPECT_EQ(PlayerPrefs::GetInt(IntegrationDailyRewards::kTotalKey), 10);
  EXPECT_EQ(Window()->textReward->text, "You got 10 Diamonds!");
  EXPECT_TRUE(Window()->panelReward->activeSelf());
  EXPECT_EQ(Ui()->mainMenuDiamond->text, "Diamonds : 10");
  EXPECT_EQ(Ui()->HighLabel->text, "10");
  EXPECT_TRUE(Window()->buttonClose->gameObject().activeSelf());
  EXPECT_FALSE(Window()->buttonClaim->gameObject().activeSelf());
  RunFrame();
  EXPECT_EQ(Window()->textTimeDue->text, "Come back in 23:59:59 for your next reward");

  // The claim button is hidden by now, so the calendar is called directly. With no day due it must
  // log an error and leave the 10 diamonds as they are.
  Calendar()->ClaimPrize();
  EXPECT_TRUE(log.Has(LogLevel::Error, {"Error! The player is trying to claim the same reward twice."}));
  EXPECT_EQ(Progress()->Data().diamonds, 10u);
}

TEST_F(DailyRewardsTest, AClaimPlaysTheDiamondSound) {
  RunFrames(2);
  auto* audio = Scene::Current().FindObjectOfType<AudioManager>();
  AudioSource* diamond = nullptr;
  for (Sound& sound : audio->sounds)
    if (sound.clipName == ClipNames::Diamond) diamond = sound.audioSource;
  ASSERT_NE(diamond, nullptr);
  // The source has to be silent before the click, or the check after it would pass without the
  // claim having played anything.
  EXPECT_FALSE(diamond->isPlaying());
  ClickButton(Window()->buttonClaim);
  EXPECT_TRUE(diamond->isPlaying());
  EXPECT_FALSE(log.Has(LogLevel::Warning, {"RewardCollected"}));
}

TEST_F(DailyRewardsTest, AZeroRewardIsShownByItsUnitAlone) {
  RunFrames(2);
  Calendar()->rewards[0] = Reward{"Nothing today", 0, Sprite{"diamond"}};
  // The row was already filled during the first frames, so it is handed the changed reward and
  // initialized again before its text is read.
  Window()->dailyRewardsUI[0]->reward = Calendar()->rewards[0];
  Window()->dailyRewardsUI[0]->Initialize();
  EXPECT_EQ(Window()->dailyRewardsUI[0]->textReward->text, "Nothing today");
  ClickButton(Window()->buttonClaim);
  EXPECT_EQ(Window()->textReward->text, "You got Nothing today!");
  EXPECT_EQ(Progress()->Data().diamonds, 0u);
}

TEST_F(DailyRewardsTest, TheCalendarSurvivesARetryAndCreditsTheStoreOfTheNewScene) {
  RunFrames(2);
  DailyRewards* calendar = Calendar();
  ClickButton(Window()->buttonClaim);
  // Kept to show that the retry replaces the player data while the calendar object stays the same.
  // A calendar holding on to the old pointer would credit the wrong store.
  PlayerData* before = Progress();
  Ui()->Retry();
  RunFrames(3);
  EXPECT_EQ(Calendar(), calendar);
  std::vector<DailyRewards*> calendars;
  Session().scene().FindObjectsOfType(calendars, true);
  EXPECT_EQ(calendars.size(), 1u) << "the copy of the new load removed itself";
  ASSERT_NE(Progress(), before);
  // Moving the offset does not by itself refresh the due day; UpdateUI runs the check again. Day 2
  // then adds 20 to the 10 already credited, which gives the 30 expected below.
  Calendar()->debugTime += TimeSpan::FromDays(1);
  Window()->UpdateUI();
  ASSERT_EQ(Calendar()->availableReward, 2);
  Calendar()->ClaimPrize();
  EXPECT_EQ(Progress()->Data().diamonds, 30u);
}

TEST_F(DailyRewardsTest, DebugOffsetIsSavedByAClaimAndLoadedAtTheNextLaunch) {
  WriteStreak(TimeSpan::FromHours(1), 2);
  RunFrames(2);
  ASSERT_EQ(Calendar()->availableReward, 0);
  // The claim is 1 hour old, so with the offset the gap is 31 hours. That lies between 24 and 48,
  // and day 3 follows day 2.
  Calendar()->debugTime = TimeSpan::FromHours(30);
  Window()->UpdateUI();
  EXPECT_EQ(Calendar()->availableReward, 3) << "30 hours of offset count as 30 hours passed";
  Calendar()->ClaimPrize();
  // The offset is stored as a whole number of hours. The claim time includes it too, so after the
  // relaunch the gap is close to zero and nothing is due.
  EXPECT_EQ(PlayerPrefs::GetInt("DebugTime"), 30);
  session.reset();
  RunFrames(2);
  EXPECT_EQ(Calendar()->debugTime, TimeSpan::FromHours(30));
  EXPECT_EQ(Calendar()->availableReward, 0);
}

TEST_F(DailyRewardsTest, TheClockCountsWholeMillisecondsAndIsSetRightOnResume) {
  dt = 1.0f / 60;
  RunFrames(61);
  LocalDateTime start = LocalDateTime::FromUnixSeconds(wallClock);
  // Set on the first frame and ticked by every frame from it, each 16.67 ms counted as 17 ms.
  EXPECT_EQ((Calendar()->now - start).ticks, 61 * TimeSpan::FromMilliseconds(17).ticks);
  WriteStreak(TimeSpan::FromHours(30), 1);
  // The file was rewritten while the game was running, so the preferences are opened again to let
  // the pause check see the new streak.
  PlayerPrefs::Open(PrefsFile());
  Session().loop().SetPaused(true);
  EXPECT_EQ(Calendar()->availableReward, 2) << "the streak is checked again on pause";
  Session().loop().SetPaused(false);
  EXPECT_EQ(Calendar()->now, LocalDateTime::FromUnixSeconds(Time::WallClockSeconds()));
}

TEST_F(DailyRewardsTest, AdvanceDayButtonMakesTheNextDayDue) {
  WriteStreak(TimeSpan::FromHours(2), 1);
  RunFrames(2);
  Window()->isDebug = true;
  Window()->panelDebug->SetActive(true);
  // One day on top of the 2 hours since the claim makes 26, inside the span in which day 2 is due.
  ClickButton(Window()->buttonAdvanceDay);
  EXPECT_EQ(Calendar()->availableReward, 2);
  EXPECT_TRUE(Window()->buttonClaim->gameObject().activeSelf());
}

// The key is kept with its JSON quotes, so the log must name it in quoted form.
struct BadKeyCase {
  const char* name;
  const char* ints;
  const char* strings;
  const char* key;
};

class BadStoredKeyTest : public DailyRewardsTest, public testing::WithParamInterface<BadKeyCase> {};

TEST_P(BadStoredKeyTest, IsTreatedAsAbsentWithAnErrorNamingTheKey) {
  WritePrefs(GetParam().ints, GetParam().strings);
  RunFrames(2);
  EXPECT_TRUE(log.Has(LogLevel::Error, {GetParam().key}));
  EXPECT_EQ(Calendar()->availableReward, 1);
  ClickButton(Window()->buttonClaim);
  EXPECT_EQ(Progress()->Data().diamonds, 10u) << "the game plays on";
}

// In the first case the stored day 3 is readable, yet day 1 is expected: without a usable claim
// time the streak cannot be continued. The other cases store a value of the wrong type for its
// key.
INSTANTIATE_TEST_SUITE_P(
    Keys, BadStoredKeyTest,
    testing::Values(BadKeyCase{"UnparsableTime", "\"LastReward\": 3", "\"LastRewardTime\": \"yesterday\"", "\"LastRewardTime\""},
                    BadKeyCase{"TimeStoredAsNumber", "\"LastRewardTime\": 5", "", "\"LastRewardTime\""},
                    BadKeyCase{"DayStoredAsText", "", "\"LastReward\": \"three\"", "\"LastReward\""},
                    BadKeyCase{"OffsetStoredAsText", "", "\"DebugTime\": \"soon\"", "\"DebugTime\""}),
    [](const testing::TestParamInfo<BadKeyCase>& i) { return i.param.name; });

}  // namespace
}  // namespace sb::test
