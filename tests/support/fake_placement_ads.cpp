/*
 * Scripts a placement network: each queued notification is kept as a closure, and Deliver runs the
 * oldest one against the listeners registered at that moment.
 */
#include "tests/support/fake_placement_ads.h"

#include <algorithm>

namespace sb::test {

void FakePlacementAds::Initialize(const std::string& id, bool /*testMode*/) {
  ++initializeCalls;
  // Keeps the first non-empty id; later calls only raise the count.
  if (gameId.empty()) gameId = id;
}

void FakePlacementAds::AddListener(PlacementAdsListener* listener) {
  if (!Registered(listener)) listeners.push_back(listener);
}

void FakePlacementAds::RemoveListener(PlacementAdsListener* listener) { std::erase(listeners, listener); }

bool FakePlacementAds::Registered(const PlacementAdsListener* listener) const {
  return std::find(listeners.begin(), listeners.end(), listener) != listeners.end();
}

void FakePlacementAds::QueueReady(const std::string& placementId) {
  queue_.push_back([placementId](PlacementAdsListener& l) { l.OnPlacementReady(placementId); });
}

void FakePlacementAds::QueueFinish(const std::string& placementId, ShowResult result) {
  queue_.push_back([placementId, result](PlacementAdsListener& l) { l.OnPlacementFinish(placementId, result); });
}

bool FakePlacementAds::Deliver() {
  if (queue_.empty()) return false;
  // Taken off the queue before a listener runs, so a handler that calls Deliver again gets the
  // next notification, not this one.
  auto notify = std::move(queue_.front());
  queue_.pop_front();
  // Walks a copy because a handler may add or remove listeners; one removed by an earlier handler
  // is skipped, and one added now waits for the next notification.
  std::vector<PlacementAdsListener*> snapshot = listeners;
  for (PlacementAdsListener* l : snapshot)
    if (Registered(l)) notify(*l);
  return true;
}

}  // namespace sb::test
