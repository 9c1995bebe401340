/*
 * Declares a button component that is also the placement SDK's listener: the engine drives it
 * through Awake, OnEnable and OnDisable, the network through the OnPlacement callbacks.
 */
#pragma once
// The game-over offer of the placement network: for 5 seconds, watch a video to double the run's
// diamonds.
#include <string>

#include "engine/component.h"
#include "engine/event.h"
#include "engine/routine.h"
#include "engine/ui_button.h"
#include "engine/ui_text.h"
#include "platform/placement_ads.h"

namespace sb {

class PlayerData;

class DoubleDiamondRewardAdButton : public Component, public PlacementAdsListener {
 public:
  Text* countdownText = nullptr;
  Text* messageText = nullptr;
  std::string gameID;
  bool isTesting = false;
  PlayerData* playerData = nullptr;
  // Found on this object in Awake and set back to null in OnDisable, so check it before use.
  Button* rewardButton = nullptr;
  // The placement this button shows; a finish reported for another id pays nothing.
  std::string diamondDoubleId = "DoubleDiamond";
  static Event<const std::string&>& DoubleDiamondEarned();

  void OnPlacementReady(const std::string& placementId) override;
  void OnPlacementError(const std::string& message) override;
  void OnPlacementStart(const std::string& placementId) override;
  void OnPlacementFinish(const std::string& placementId, ShowResult result) override;

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void ShowRewardedVideo();
  Routine Countdown();
  void Hide();
};

}  // namespace sb
