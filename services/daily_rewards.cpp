/*
 * Decides which day of the reward streak is due by comparing the stored time of the last claim
 * with a clock shifted by a debug offset, and pays it out on request. Start either takes up a
 * handed-over state or sets the clock, loads the offset, runs CheckRewards and raises
 * onInitialize. CheckRewards rebuilds availableReward and lastReward from the preference store, so
 * a claim writes its keys first and then calls it again. In availableReward, 0 means nothing is
 * due and a positive number is a day counted from 1.
 */
#include "services/daily_rewards.h"

#include <cmath>
#include <cstdlib>
#include <utility>

#include "services/daily_rewards_interface.h"
#include "services/stored_keys.h"
#include "engine/json_record.h"
#include "engine/log.h"
#include "engine/preference_store.h"

namespace sb {

namespace {
// Slot between HandToNextLoad and the next Start, which empties it as it reads, so one handover
// serves one calendar.
std::optional<nlohmann::json>& Handed() {
  static WorldLocal<std::optional<nlohmann::json>> handed;
  return *handed;
}
}  // namespace

void DailyRewards::Start() {
  // Must come before the exchange below: a copy about to be destroyed would otherwise use up the
  // state meant for the real calendar.
  if (IsDiscardedCopy()) return;
  playerData = PlayerData::Instance();
  std::optional<nlohmann::json> survivor = std::exchange(Handed(), std::nullopt);
  // A successful Resume skips InitializeTimer, so onInitialize is not raised and the clock goes on
  // from the saved time rather than the wall clock.
  if (survivor && Resume(*survivor)) return;
  InitializeTimer();
}

std::optional<nlohmann::json> DailyRewards::Survivor() {
  // Reads _instance directly because instance() would create a calendar where none exists.
  DailyRewards* calendar = _instance->get();
  if (!calendar || !calendar->isInitialized) return std::nullopt;
  nlohmann::json j = {{"now", {calendar->now.ticks, calendar->now.offsetSeconds}},
                      {"lastRewardTime", {calendar->lastRewardTime.ticks, calendar->lastRewardTime.offsetSeconds}},
                      {"availableReward", calendar->availableReward},
                      {"lastReward", calendar->lastReward},
                      {"debugTime", calendar->debugTime.ticks},
                      {"reportedPastTheEnd", calendar->reportedPastTheEnd}};
  if (auto* window = calendar->GetComponent<DailyRewardsInterface>()) j["window"] = window->Saved();
  return j;
}

void DailyRewards::HandToNextLoad(const nlohmann::json& survivor) { Handed() = survivor; }

bool DailyRewards::Resume(const nlohmann::json& s) {
  auto integer = [&](const char* key) { return s.contains(key) && s[key].is_number_integer(); };
  auto dateTime = [&](const char* key) {
    return s.contains(key) && s[key].is_array() && s[key].size() == 2 && s[key][0].is_number_integer() &&
           s[key][1].is_number_integer();
  };
  // Everything required is checked before the first assignment, so a refusal leaves the fields
  // untouched and Start can fall back to InitializeTimer. The window entry is optional.
  if (!s.is_object() || !dateTime("now") || !dateTime("lastRewardTime") || !integer("availableReward") ||
      !integer("lastReward") || !integer("debugTime") || !integer("reportedPastTheEnd"))
    return false;
  now = {s["now"][0].get<int64_t>(), s["now"][1].get<int32_t>()};
  lastRewardTime = {s["lastRewardTime"][0].get<int64_t>(), s["lastRewardTime"][1].get<int32_t>()};
  availableReward = s["availableReward"].get<int32_t>();
  lastReward = s["lastReward"].get<int32_t>();
  debugTime = TimeSpan{s["debugTime"].get<int64_t>()};
  reportedPastTheEnd = s["reportedPastTheEnd"].get<int32_t>();
  // TickTime does nothing until this is set, and InitializeDate, which normally sets it, is
  // skipped here.
  isInitialized = true;
  if (s.contains("window")) resumedWindow = DailyRewardsInterface::FromSaved(s["window"]);
  return true;
}

void DailyRewards::InitializeTimer() {
  InitializeDate();
  if (isErrorConnect) {
    onInitialize.Raise(true, errorMessage);
    return;
  }
  // The offset has to be loaded before CheckRewards, which adds it to the clock, and the event
  // comes last because its handlers read availableReward.
  LoadDebugTime();
  CheckRewards();
  onInitialize.Raise(false, "");
}

void DailyRewards::LoadDebugTime() { debugTime = TimeSpan::FromHours(StoredKeys::ReadInt(DEBUG_TIME)); }

void DailyRewards::CheckRewards() {
  std::string lastClaimTime = StoredKeys::ReadString(LAST_REWARD_TIME);
  lastReward = StoredKeys::ReadInt(LAST_REWARD);
  if (!lastClaimTime.empty()) {
    std::optional<LocalDateTime> parsed = LocalDateTime::ParseRoundTrip(lastClaimTime);
    if (!parsed) {
      Log::Error(std::string("Preference \"") + LAST_REWARD_TIME + "\" holds \"" + lastClaimTime +
                 "\", not a date and time; treated as no claim yet");
      lastClaimTime.clear();
    } else {
      lastRewardTime = *parsed;
    }
  }
  // Tested a second time because a date that failed to parse was cleared above and now counts as
  // no claim.
  if (lastClaimTime.empty()) {
    availableReward = 1;
    return;
  }
  TimeSpan elapsed = (now + debugTime) - lastRewardTime;
  Log::Info(" Last claim was " + std::to_string(static_cast<int64_t>(elapsed.TotalHours())) + " hours ago.");
  // Whole 24-hour days, fraction dropped: 23.9 hours gives 0 (already claimed), 30 gives 1 (next
  // day due), 48 gives 2 (streak lost). With lastReward 3 in a 7-day list, 30 hours makes day 4
  // due.
  int64_t days = static_cast<int64_t>(std::abs(elapsed.TotalHours()) / 24);
  if (days == 0) {
    availableReward = 0;
  } else if (days == 1 && lastReward >= static_cast<int32_t>(rewards.size())) {
    // Past the end of the list (a list shorter than the stored streak too): the streak starts over.
    bool pastTheEnd = lastReward > static_cast<int32_t>(rewards.size());
    // CheckRewards runs on each refresh of the window, so a given stored streak is warned about
    // once.
    if (pastTheEnd && lastReward != reportedPastTheEnd) {
      Log::Warning("Daily reward: the stored streak (day " + std::to_string(lastReward) + ") is past the end of the " +
                   std::to_string(rewards.size()) + "-day list; day 1 is due");
      reportedPastTheEnd = lastReward;
    }
    availableReward = 1;
    // Changed in memory alone; the stored streak stays until the next claim overwrites it. Zero
    // makes the window draw no day as claimed.
    lastReward = 0;
  } else if (days == 1) {
    availableReward = lastReward + 1;
    Log::Info(" Player can claim prize " + std::to_string(availableReward));
  } else {
    availableReward = 1;
    lastReward = 0;
    Log::Info(" Prize reset ");
  }
}

PlayerData* DailyRewards::LiveProgressStore() {
  // Looks the store up again once the reference no longer holds one.
  if (!playerData) playerData = PlayerData::Instance();
  return playerData.get();
}

void DailyRewards::ClaimPrize() {
  // A stored streak longer than the list (the list shrank) has no entry to give.
  bool inList = availableReward >= 1 && availableReward <= static_cast<int32_t>(rewards.size());
  if (availableReward >= 1 && inList) {
    // Raised before anything is stored or credited, so a handler sees the balance from before the
    // claim.
    onClaimPrize.Raise(availableReward);
    const Reward& reward = rewards[availableReward - 1];
    Log::Info(" Reward [" + std::to_string(reward.reward) + "] Claimed!");
    PlayerPrefs::SetInt(LAST_REWARD, availableReward);
    if (PlayerData* store = LiveProgressStore()) {
      // A negative amount is raised to 0 first, since the cast to unsigned would turn it into a
      // huge credit.
      store->AddDiamonds(static_cast<uint32_t>(std::max(reward.reward, 0)));
      store->SaveData();
    } else {
      Log::Error("Daily reward: no progress store to credit " + std::to_string(reward.reward) + " to");
    }
    // Stored with the debug offset included, because CheckRewards compares it with the shifted
    // clock. The offset is saved alongside, in whole hours, so the two still match after a
    // restart.
    PlayerPrefs::SetString(LAST_REWARD_TIME, (now + debugTime).ToRoundTripString());
    PlayerPrefs::SetInt(DEBUG_TIME, static_cast<int>(debugTime.TotalHours()));
  } else if (availableReward == 0) {
    // Reached on a second claim within 24 hours, as the check after the first one set
    // availableReward to 0.
    Log::Error("Error! The player is trying to claim the same reward twice.");
  } else {
    Log::Error("Daily reward: day " + std::to_string(availableReward) + " is not in the list of " +
               std::to_string(rewards.size()) + " days");
  }
  // Reads back what was just written: the elapsed time is now about zero, so availableReward
  // becomes 0.
  CheckRewards();
}

// Time left until the next reward, zero or negative once it is due: 5 hours after a claim it is 19
// hours.
TimeSpan DailyRewards::GetTimeDifference() const { return (lastRewardTime + kDay) - (now + debugTime); }

Reward DailyRewards::GetReward(int day) const {
  // Days count from 1 while the vector counts from 0; a day outside the list gives a default
  // Reward.
  if (day < 1 || day > static_cast<int>(rewards.size())) return {};
  return rewards[day - 1];
}

// Clears the stored keys but not the fields in memory; the window's reset button sets debugTime
// and lastRewardTime back itself.
void DailyRewards::Reset() {
  PlayerPrefs::DeleteKey(LAST_REWARD);
  PlayerPrefs::DeleteKey(LAST_REWARD_TIME);
  PlayerPrefs::DeleteKey(DEBUG_TIME);
}

void DailyRewards::OnApplicationPause(bool paused) {
  // The base sets the clock right on resume, so it must run before the check that measures from
  // it.
  DailyRewardsCore::OnApplicationPause(paused);
  CheckRewards();
}

}  // namespace sb
