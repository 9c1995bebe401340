#pragma once
// The placement network, simulated: every placement fills from the one inventory, a shown advert
// plays on an AdScreen, and listener notifications wait in a queue that Tick delivers on the main
// loop, one a frame. Timing counts frame time only, so runs repeat.
#include <deque>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/scene.h"
#include "platform/placement_ads.h"
#include "sdk/ads/ad_inventory.h"

namespace sb {

class SimulatedPlacementAds : public PlacementAds {
 public:
  // The first placement is the network's default one; screen builds the advert's panel.
  SimulatedPlacementAds(AdInventory inventory, std::vector<std::string> placements, Template screen);

  void Initialize(const std::string& gameId, bool testMode) override;
  bool IsReady() const override;
  bool IsReady(const std::string& placementId) const override;
  void Show(const std::string& placementId) override;
  void AddListener(PlacementAdsListener* listener) override;
  void RemoveListener(PlacementAdsListener* listener) override;

  // Once a frame on the main loop, with the frame's real time.
  void Tick(float dt);
  bool initialized() const { return initialized_; }
  size_t pendingNotifications() const { return queue_.size(); }

  // What the network holds from one scene load to the next (which placements are filling or
  // ready, the notices not yet delivered). A run recorded from a load starts from it, so its
  // re-play restores it before its own load; Restore is false for what is not one of this
  // network's (another list of placements, a value out of range).
  nlohmann::json Save() const;
  bool Restore(const nlohmann::json& saved);

 private:
  static constexpr size_t kMaxSavedNotices = 64, kMaxSavedNoticeBytes = 256;
  enum class State { Idle, Loading, Ready, Empty };
  struct Placement {
    std::string id;
    State state = State::Idle;
    float wait = 0;
  };
  struct Notice {
    enum class Kind { Ready, Error, Start, Finish } kind;
    std::string text;  // placement id, or the error message
    ShowResult result = ShowResult::Failed;
  };

  Placement* Find(const std::string& id);
  const Placement* Find(const std::string& id) const;
  void StartLoading(Placement& p);
  void Loaded(Placement& p);
  void Fail(const std::string& id, const std::string& message);
  void Deliver(const Notice& notice);

  AdInventory inventory_;
  std::vector<Placement> placements_;
  Template screen_;
  std::deque<Notice> queue_;
  std::vector<PlacementAdsListener*> listeners_;
  bool initialized_ = false;
  bool showing_ = false;
};

}  // namespace sb
