#pragma once
// The ad-unit network, simulated: rewarded adverts, interstitials and banners fill from the one
// inventory and load after so much frame time; shows play on an AdScreen; every notification is
// raised on the network's own callback thread, as a phone SDK's are.
#include <cstdint>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <memory>
#include <string>

#include "engine/ref.h"
#include "engine/scene.h"
#include "platform/unit_ads.h"
#include "sdk/ads/ad_inventory.h"
#include "sdk/ads/callback_thread.h"
#include "engine/game_object.h"

namespace sb {

class GameObject;

class SimulatedUnitAds : public UnitAds {
 public:
  // screen builds an advert's panel, banner the strip a loaded banner shows as.
  SimulatedUnitAds(AdInventory inventory, Template screen, Template banner);
  ~SimulatedUnitAds() override;

  void SetAppPauseOnBackground(bool pause) override { pauseOnBackground_ = pause; }
  void Initialize(const std::string& appId) override;
  std::unique_ptr<RewardedAd> CreateRewardedAd(const std::string& adUnitId) override;
  std::unique_ptr<InterstitialAd> CreateInterstitialAd(const std::string& adUnitId) override;
  std::unique_ptr<BannerView> CreateBannerView(const std::string& adUnitId, AdSize size, AdPosition position) override;

  // Once a frame on the main loop, with the frame's real time.
  void Tick(float dt);
  std::thread::id callbackThread() const { return thread_.id(); }
  bool initialized() const { return initialized_; }
  // What the network holds from one scene load to the next: whether it was initialised (a scene's
  // adverts are its own, made and dropped with it). See SimulatedPlacementAds::Save.
  nlohmann::json Save() const { return {{"initialized", initialized_}}; }
  bool Restore(const nlohmann::json& saved);
  // The banner strip on screen, if one has loaded.
  GameObject* shownBanner() const { return banner_.get(); }

  // One advert object's place in the network; the objects themselves live in the .cpp.
  enum class Kind { Rewarded, Interstitial, Banner };
  enum class State { Idle, Loading, Loaded, Showing, Gone };
  struct Slot {
    Kind kind;
    std::string unitId;
    State state = State::Idle;
    float wait = 0;
    void* object = nullptr;
  };
  uint64_t Register(Kind kind, const std::string& unitId, void* object);
  void Unregister(uint64_t id);
  void Load(uint64_t id);
  void Show(uint64_t id);
  bool IsLoaded(uint64_t id) const;
  void Raise(const std::function<void()>& notify) { thread_.Run(notify); }

 private:
  void Loaded(uint64_t id, Slot& slot);
  void ShowBanner(uint64_t id);
  void Finished(uint64_t id, bool earned);

  AdInventory inventory_;
  Template screen_, bannerTemplate_;
  std::map<uint64_t, Slot> slots_;
  uint64_t nextId_ = 0;
  bool initialized_ = false, pauseOnBackground_ = false, showing_ = false;
  // Whether a slot may be loading: set by a load, cleared by a frame that finds none. Most
  // frames of a session find nothing to count down.
  bool mayBeLoading_ = false;
  Ref<GameObject> banner_;
  uint64_t bannerSlot_ = 0;
  CallbackThread thread_;
};

}  // namespace sb
