#pragma once
// The placement-based advert network: one game id, adverts addressed by placement id. Its
// listeners' notifications are queued and delivered on the main loop, one at a time.
#include <string>

#include "engine/world.h"

namespace sb {

// How a show ended, as the finish notification reports it.
enum class ShowResult { Failed = 0, Skipped = 1, Finished = 2 };

class PlacementAdsListener {
 public:
  virtual ~PlacementAdsListener() = default;
  virtual void OnPlacementReady(const std::string& placementId) = 0;
  virtual void OnPlacementError(const std::string& message) = 0;
  virtual void OnPlacementStart(const std::string& placementId) = 0;
  virtual void OnPlacementFinish(const std::string& placementId, ShowResult result) = 0;
};

class PlacementAds {
 public:
  virtual ~PlacementAds() = default;
  // The first call initialises; later calls are ignored.
  virtual void Initialize(const std::string& gameId, bool testMode) = 0;
  // Whether the network's default placement is ready to show.
  virtual bool IsReady() const = 0;
  virtual bool IsReady(const std::string& placementId) const = 0;
  virtual void Show(const std::string& placementId) = 0;
  // A listener hears every placement's notifications; adding it twice keeps one registration.
  virtual void AddListener(PlacementAdsListener* listener) = 0;
  virtual void RemoveListener(PlacementAdsListener* listener) = 0;

  // The backend the front end installed, or one that never has an advert.
  static PlacementAds& Sdk() { return *Slot(); }
  // The caller keeps ownership; null restores the empty backend.
  static void Install(PlacementAds* sdk) { Slot() = sdk ? sdk : &Empty(); }

 private:
  class NoAds;
  static PlacementAds& Empty();
  static PlacementAds*& Slot() {
    static WorldLocal<PlacementAds*> installed([]() -> PlacementAds* { return &Empty(); });
    return *installed;
  }
};

class PlacementAds::NoAds final : public PlacementAds {
 public:
  void Initialize(const std::string&, bool) override {}
  bool IsReady() const override { return false; }
  bool IsReady(const std::string&) const override { return false; }
  void Show(const std::string&) override {}
  void AddListener(PlacementAdsListener*) override {}
  void RemoveListener(PlacementAdsListener*) override {}
};

// Holds nothing, so one serves every game.
inline PlacementAds& PlacementAds::Empty() {
  static NoAds none;
  return none;
}

}  // namespace sb
