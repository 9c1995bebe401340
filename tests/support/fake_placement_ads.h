#pragma once
// A placement network a test scripts: which placements are ready, and each notification, which
// waits in a queue until the test delivers it on the main loop (one at a time, as the network
// does). Installed for its lifetime.
#include <deque>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/placement_ads.h"

namespace sb::test {

class FakePlacementAds : public PlacementAds {
 public:
  FakePlacementAds() { PlacementAds::Install(this); }
  ~FakePlacementAds() override { PlacementAds::Install(nullptr); }

  void Initialize(const std::string& gameId, bool testMode) override;
  bool IsReady() const override { return defaultReady; }
  bool IsReady(const std::string& placementId) const override { return ready.count(placementId) > 0; }
  void Show(const std::string& placementId) override { shows.push_back(placementId); }
  void AddListener(PlacementAdsListener* listener) override;
  void RemoveListener(PlacementAdsListener* listener) override;

  // Queue a notification; Deliver hands the oldest to every registered listener.
  void QueueReady(const std::string& placementId);
  void QueueFinish(const std::string& placementId, ShowResult result);
  bool Deliver();
  void DeliverAll() {
    while (Deliver()) {
    }
  }
  bool Registered(const PlacementAdsListener* listener) const;

  bool defaultReady = false;
  std::set<std::string> ready;
  std::vector<std::string> shows;
  int initializeCalls = 0;
  std::string gameId;
  std::vector<PlacementAdsListener*> listeners;

 private:
  std::deque<std::function<void(PlacementAdsListener&)>> queue_;
};

}  // namespace sb::test
