#pragma once
// The daily reward calendar: one reward a day along a streak kept in the preference store.
// 24 hours after a claim the next day is due; 48 hours after it the streak starts over, as it
// does after the last day of the list. A claim credits the diamonds and saves.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "progress/player_data.h"
#include "services/daily_rewards_core.h"
#include "services/reward.h"
#include "engine/event.h"
#include "engine/ref.h"

namespace sb {

class DailyRewards : public DailyRewardsCore<DailyRewards> {
 public:
  static constexpr const char* kObjectName = "DailyRewards";

  std::vector<Reward> rewards;
  LocalDateTime lastRewardTime = LocalDateTime::MinValue();
  int32_t availableReward = 0;
  int32_t lastReward = 0;
  bool keepOpen = true;
  Event<int> onClaimPrize;
  static constexpr const char* LAST_REWARD_TIME = "LastRewardTime";
  static constexpr const char* LAST_REWARD = "LastReward";
  static constexpr const char* DEBUG_TIME = "DebugTime";
  static constexpr const char* FMT = "O";
  TimeSpan debugTime;
  Ref<PlayerData> playerData;
  // The stored streak last reported as past the end of the list: each check reads it again.
  int32_t reportedPastTheEnd = 0;

  void InitializeTimer();
  void LoadDebugTime();
  void CheckRewards();
  void ClaimPrize();
  TimeSpan GetTimeDifference() const;
  Reward GetReward(int day) const;
  void Reset();

  // The calendar and its window survive scene loads, so a run recorded from a load starts from
  // what they hold then (the clock, the streak, whether the window is open). Its re-play hands
  // that to the calendar its own load makes, which takes it up at its first frame in place of
  // starting afresh (HandToNextLoad); Survivor is nothing when no calendar has survived.
  static std::optional<nlohmann::json> Survivor();
  static void HandToNextLoad(const nlohmann::json& survivor);
  // The window as a calendar taken up this way had it: its interface opens it so at its first frame.
  struct WindowState {
    bool open = false, rewardShown = false, readyToClaim = false;
  };
  std::optional<WindowState> resumedWindow;

 protected:
  void Start() override;
  void OnApplicationPause(bool paused) override;

 private:
  // The progress store of the scene loaded now: the one found first may belong to an earlier load.
  PlayerData* LiveProgressStore();
  // Takes up what a survivor held (see HandToNextLoad); false when it is not one.
  bool Resume(const nlohmann::json& survivor);
  static constexpr TimeSpan kDay = TimeSpan::FromHours(24);
};

}  // namespace sb
