#pragma once
// The daily reward window: a cell per day coloured by state, the claim button while a reward is
// due, the countdown to the next one otherwise, and a panel announcing what a claim gave. It sits
// on the calendar's object and drives the calendar's clock every frame.
#include <nlohmann/json.hpp>
#include <vector>

#include "engine/component.h"
#include "engine/event.h"
#include "engine/game_object.h"
#include "engine/ref.h"
#include "engine/scene.h"
#include "engine/ui_button.h"
#include "engine/ui_canvas.h"
#include "engine/ui_grid_layout.h"
#include "engine/ui_image.h"
#include "engine/ui_scroll_rect.h"
#include "engine/ui_text.h"
#include "services/daily_reward_ui.h"
#include "services/daily_rewards.h"

namespace sb {

class DailyRewardsInterface : public Component {
 public:
  Canvas* canvas = nullptr;
  Template dailyRewardTemplate;
  bool isDebug = false;
  GameObject* panelDebug = nullptr;
  Button* buttonAdvanceDay = nullptr;
  Button* buttonAdvanceHour = nullptr;
  Button* buttonReset = nullptr;
  Button* buttonReloadScene = nullptr;
  GameObject* panelReward = nullptr;
  Text* textReward = nullptr;
  Button* buttonCloseReward = nullptr;
  Image* imageReward = nullptr;
  Button* buttonClaim = nullptr;
  Button* buttonClose = nullptr;
  Button* buttonCloseWindow = nullptr;
  Text* textTimeDue = nullptr;
  GridLayoutGroup* dailyRewardsGroup = nullptr;
  ScrollRect* scrollRect = nullptr;
  bool readyToClaim = false;
  std::vector<DailyRewardUI*> dailyRewardsUI;
  DailyRewards* dailyRewards = nullptr;

  void InitializeDailyRewardsUI();
  void UpdateUI();
  void SnapToReward();
  void CheckTimeDifference();
  void OnClaimPrize(int day);
  void OnInitialize(bool error, const std::string& errorMessage);
  // Opens the window from a menu button, refreshed; other menu buttons close it.
  void Open();
  void Close() { window().SetActive(false); }
  // Whether the window and its reward panel are open, and the claim is ready: what a calendar
  // surviving a scene load keeps (DailyRewards::Survivor), and back.
  nlohmann::json Saved() const;
  static DailyRewards::WindowState FromSaved(const nlohmann::json& saved);

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void Update() override;

 private:
  void AddListeners();
  // The menus' balance labels, once a claim has credited the diamonds.
  static void ShowBalance();
  GameObject& window() const { return canvas->gameObject(); }
  EventToken claimToken_, initializeToken_;
  Ref<DailyRewards> calendar_;
};

}  // namespace sb
