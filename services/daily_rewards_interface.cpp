/*
 * Shows the reward calendar as a row of day cells and turns button presses into claims. Awake
 * hides the window and finds the calendar, OnEnable subscribes to its events, and Start builds the
 * cells and hooks up the buttons. UpdateUI has the calendar recompute what is due and redraws from
 * the result, while Update advances the clock and runs the countdown. The two meet in
 * readyToClaim: while it is set the countdown rests, and when the countdown reaches zero it calls
 * UpdateUI.
 */
#include "services/daily_rewards_interface.h"

#include <algorithm>
#include <cstdio>

#include "progress/player_data.h"
#include "services/daily_rewards.h"
#include "ui/ui_manger.h"
#include "engine/game_object.h"
#include "engine/scene.h"
#include "engine/transform.h"

namespace sb {

void DailyRewardsInterface::Awake() {
  // Stays hidden until OnInitialize, a resumed state or Open shows it.
  window().SetActive(false);
  dailyRewards = GetComponent<DailyRewards>();
  calendar_ = dailyRewards;
}

void DailyRewardsInterface::OnEnable() {
  // The handlers capture this, so the tokens are kept for OnDisable to remove them before the
  // component goes away.
  claimToken_ = dailyRewards->onClaimPrize.Subscribe([this](int day) { OnClaimPrize(day); });
  initializeToken_ = dailyRewards->onInitialize.Subscribe(
      [this](bool error, const std::string& message) { OnInitialize(error, message); });
}

void DailyRewardsInterface::OnDisable() {
  // Tests the Ref and not the plain pointer, since the calendar may already be gone when this
  // runs.
  if (!calendar_) return;
  calendar_->onClaimPrize.Unsubscribe(claimToken_);
  calendar_->onInitialize.Unsubscribe(initializeToken_);
}

void DailyRewardsInterface::Start() {
  if (gameObject().destroyRequested()) return;  // a copy made by a later load
  InitializeDailyRewardsUI();
  if (panelDebug) panelDebug->SetActive(isDebug);
  buttonClose->gameObject().SetActive(false);
  AddListeners();
  UpdateUI();
  // A calendar taken up from a survivor: its window is as the survivor's was, and no start opens it.
  if (const std::optional<DailyRewards::WindowState>& resumed = dailyRewards->resumedWindow) {
    // Applied after UpdateUI, which would overwrite readyToClaim. It depends on the calendar's
    // Start having run first, as that is where resumedWindow gets filled.
    window().SetActive(resumed->open);
    panelReward->SetActive(resumed->rewardShown);
    readyToClaim = resumed->readyToClaim;
  }
}

nlohmann::json DailyRewardsInterface::Saved() const {
  return {{"open", window().activeSelf()}, {"rewardShown", panelReward && panelReward->activeSelf()},
          {"readyToClaim", readyToClaim}};
}

DailyRewards::WindowState DailyRewardsInterface::FromSaved(const nlohmann::json& saved) {
  // A missing or non-boolean entry reads as false, so damaged input gives a closed window instead
  // of an exception. The contains test must precede the const lookup, which may not be used on an
  // absent key.
  auto flag = [&](const char* key) { return saved.is_object() && saved.contains(key) && saved[key].is_boolean() && saved[key].get<bool>(); };
  return {flag("open"), flag("rewardShown"), flag("readyToClaim")};
}

void DailyRewardsInterface::AddListeners() {
  buttonClaim->onClick.AddListener([this] {
    // The claim comes first: it raises onClaimPrize, which opens the reward panel, and credits the
    // diamonds that ShowBalance then reads.
    dailyRewards->ClaimPrize();
    readyToClaim = false;
    UpdateUI();
    ShowBalance();
  });
  buttonCloseReward->onClick.AddListener([this] {
    panelReward->SetActive(false);
    // With keepOpen off, dismissing the reward panel closes the whole window too.
    window().SetActive(dailyRewards->keepOpen);
  });
  buttonClose->onClick.AddListener([this] { window().SetActive(false); });
  buttonCloseWindow->onClick.AddListener([this] { window().SetActive(false); });
  if (buttonAdvanceDay)
    buttonAdvanceDay->onClick.AddListener([this] {
      // Moves the calendar's shifted clock forward in memory; the offset reaches the preference
      // store with the next claim.
      dailyRewards->debugTime += TimeSpan::FromDays(1);
      UpdateUI();
    });
  if (buttonAdvanceHour)
    buttonAdvanceHour->onClick.AddListener([this] {
      dailyRewards->debugTime += TimeSpan::FromHours(1);
      UpdateUI();
    });
  if (buttonReset)
    buttonReset->onClick.AddListener([this] {
      dailyRewards->Reset();
      // Reset removes the stored keys alone, so the copies in memory are cleared here. With
      // lastRewardTime at its minimum and readyToClaim off, the next Update finds the wait over
      // and redraws with day 1 due.
      dailyRewards->debugTime = TimeSpan::Zero();
      dailyRewards->lastRewardTime = LocalDateTime::MinValue();
      readyToClaim = false;
    });
  if (buttonReloadScene)
    buttonReloadScene->onClick.AddListener([this] { scene().LoadScene(scene().activeSceneName()); });
}

// Cells are added in day order, so index i holds day i + 1; SnapToReward relies on that.
void DailyRewardsInterface::InitializeDailyRewardsUI() {
  for (int day = 1; day <= static_cast<int>(dailyRewards->rewards.size()); ++day) {
    Reward reward = dailyRewards->GetReward(day);
    GameObject* clone = scene().Instantiate(dailyRewardTemplate);
    auto* cell = clone->GetComponent<DailyRewardUI>();
    clone->transform.SetParent(&dailyRewardsGroup->transform());
    clone->transform.localScale = {1, 1, 0};
    cell->day = day;
    cell->reward = reward;
    cell->Initialize();
    dailyRewardsUI.push_back(cell);
  }
}

void DailyRewardsInterface::UpdateUI() {
  // Must come before the loop, which reads availableReward and lastReward.
  dailyRewards->CheckRewards();
  bool isRewardAvailableNow = false;
  for (DailyRewardUI* cell : dailyRewardsUI) {
    // With lastReward 3 and day 4 due, days 1 to 3 show as claimed, day 4 as available and the
    // rest as unavailable. Right after claiming day 4, availableReward is 0, so no cell matches
    // and days 1 to 4 are claimed.
    if (cell->day == dailyRewards->availableReward) {
      cell->state = DailyRewardState::UNCLAIMED_AVAILABLE;
      isRewardAvailableNow = true;
    } else if (cell->day > dailyRewards->lastReward) {
      cell->state = DailyRewardState::UNCLAIMED_UNAVAILABLE;
    } else {
      cell->state = DailyRewardState::CLAIMED;
    }
    cell->Refresh();
  }
  buttonClaim->gameObject().SetActive(isRewardAvailableNow);
  buttonClose->gameObject().SetActive(!isRewardAvailableNow);
  if (isRewardAvailableNow) {
    SnapToReward();
    textTimeDue->text = "You can claim your reward!";
  }
  // Once true, CheckTimeDifference returns early and leaves the claim caption alone; when false it
  // writes the countdown.
  readyToClaim = isRewardAvailableNow;
}

void DailyRewardsInterface::SnapToReward() {
  // There are no cells before Start has built them, or when the calendar has no rewards.
  if (dailyRewardsUI.empty()) return;
  dailyRewardsGroup->Arrange();
  // The index of the day after the last claimed one: lastReward 3 gives index 3, day 4. After day
  // 7 of 7 it is held at 6, the last cell.
  int index = std::min(dailyRewards->lastReward, static_cast<int>(dailyRewardsUI.size()) - 1);
  index = std::max(index, 0);
  Transform& cell = dailyRewardsUI[index]->transform();
  const auto& siblings = cell.parent()->children();
  // Looks up the cell's real place among its siblings, which differs from the index if the group
  // has other children.
  auto at = std::find(siblings.begin(), siblings.end(), &cell);
  size_t children = scrollRect->content ? scrollRect->content->transform.children().size() : siblings.size();
  if (children == 0) return;
  // The fraction of children ahead of the cell: the fourth of 7 gives 3 / 7, about 0.43.
  scrollRect->verticalNormalizedPosition = static_cast<float>(at - siblings.begin()) / static_cast<float>(children);
}

void DailyRewardsInterface::Update() {
  // The clock moves before the countdown is worked out, so the caption includes this frame's time.
  dailyRewards->TickTime();
  CheckTimeDifference();
}

void DailyRewardsInterface::CheckTimeDifference() {
  if (readyToClaim) return;
  TimeSpan difference = dailyRewards->GetTimeDifference();
  // Zero counts as due, in line with CheckRewards, where exactly 24 hours already makes one full
  // day.
  if (difference.TotalSeconds() <= 0) {
    readyToClaim = true;
    UpdateUI();
    SnapToReward();
  } else {
    // Rewritten every frame: formatted on the stack and assigned, so the label's buffer is reused.
    char caption[96];
    std::snprintf(caption, sizeof caption, "Come back in %s for your next reward", DailyRewards::GetFormattedTime(difference).c_str());
    textTimeDue->text.assign(caption);
  }
}

// Called from within ClaimPrize, before the amount is credited, so the panel takes its text from
// the reward list and not from the balance.
void DailyRewardsInterface::OnClaimPrize(int day) {
  panelReward->SetActive(true);
  Reward reward = dailyRewards->GetReward(day);
  imageReward->sprite = reward.sprite;
  // An amount below 1 is left out and the unit alone is named; 50 gives "You got 50" followed by
  // the unit.
  if (reward.reward >= 1)
    textReward->text = "You got " + std::to_string(reward.reward) + " " + reward.unit + "!";
  else
    textReward->text = "You got " + reward.unit + "!";
}

void DailyRewardsInterface::OnInitialize(bool error, const std::string& /*errorMessage*/) {
  // After a failed start the window stays as Awake left it.
  if (error) return;
  bool isRewardAvailable = dailyRewards->availableReward > 0;
  bool keepOpen = dailyRewards->keepOpen;
  UpdateUI();
  window().SetActive(keepOpen || isRewardAvailable);
  SnapToReward();
  // UpdateUI sets no caption when nothing is due, so the countdown is written here without waiting
  // for the next frame.
  CheckTimeDifference();
}

void DailyRewardsInterface::Open() {
  window().SetActive(true);
  // UpdateUI sets this again from what is due; if nothing is, the following call fills in the
  // countdown.
  readyToClaim = false;
  UpdateUI();
  CheckTimeDifference();
}

void DailyRewardsInterface::ShowBalance() {
  PlayerData* store = PlayerData::Instance();
  UiManger* ui = UiManger::Instance();
  // Without a progress store or menus there is nothing to show, and the claim itself is
  // unaffected.
  if (!store || !ui) return;
  std::string balance = std::to_string(store->Data().diamonds);
  ui->UpdateCash(balance);
  // One balance line in the menu: the one it shows already, else the spare one.
  if (ui->diamondScoreText && ui->diamondScoreText->gameObject().activeSelf())
    ui->diamondScoreText->text = "Diamonds : " + balance;
  else
    ui->UpdateMainMenuCash(balance);
}

}  // namespace sb
