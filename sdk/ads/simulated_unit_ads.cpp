/*
 * Plays adverts without a real network: an advert object registers a numbered slot when it is
 * made, and its calls come back here as operations on that slot. Load starts a countdown, Tick
 * runs it down, and Loaded settles it from the inventory's fill. Show opens a screen for one
 * advert at a time, and Finished ends it when the screen reports back. A banner has no show step:
 * its strip appears once it loads. Initialize, or restoring an initialised state, must come before
 * a load can start.
 */
#include "sdk/ads/simulated_unit_ads.h"

#include "engine/game_object.h"
#include "engine/log.h"
#include "sdk/ads/ad_screen.h"
#include "engine/scene.h"

namespace sb {
namespace {

using Kind = SimulatedUnitAds::Kind;

// The advert objects callers own; each forwards to its slot in the network.
class SimRewarded final : public RewardedAd {
 public:
  SimRewarded(SimulatedUnitAds& net, const std::string& unit) : net_(net), id_(net.Register(Kind::Rewarded, unit, this)) {}
  ~SimRewarded() override { net_.Unregister(id_); }
  void LoadAd(const AdRequest&) override { net_.Load(id_); }
  bool IsLoaded() const override { return net_.IsLoaded(id_); }
  void Show() override { net_.Show(id_); }

 private:
  SimulatedUnitAds& net_;
  uint64_t id_;
};

class SimInterstitial final : public InterstitialAd {
 public:
  SimInterstitial(SimulatedUnitAds& net, const std::string& unit)
      : net_(net), id_(net.Register(Kind::Interstitial, unit, this)) {}
  // Destroy may already have been called; the second Unregister finds no slot and does nothing, as
  // ids are not reused.
  ~SimInterstitial() override { Destroy(); }
  void LoadAd(const AdRequest&) override { net_.Load(id_); }
  bool IsLoaded() const override { return net_.IsLoaded(id_); }
  void Show() override { net_.Show(id_); }
  void Destroy() override { net_.Unregister(id_); }

 private:
  SimulatedUnitAds& net_;
  uint64_t id_;
};

class SimBanner final : public BannerView {
 public:
  SimBanner(SimulatedUnitAds& net, const std::string& unit) : net_(net), id_(net.Register(Kind::Banner, unit, this)) {}
  ~SimBanner() override { net_.Unregister(id_); }
  void LoadAd(const AdRequest&) override { net_.Load(id_); }

 private:
  SimulatedUnitAds& net_;
  uint64_t id_;
};

}  // namespace

SimulatedUnitAds::SimulatedUnitAds(AdInventory inventory, Template screen, Template banner)
    : inventory_(inventory), screen_(std::move(screen)), bannerTemplate_(std::move(banner)) {}

SimulatedUnitAds::~SimulatedUnitAds() {
  if (GameObject* strip = banner_.get()) strip->scene().Destroy(strip);
}

void SimulatedUnitAds::Initialize(const std::string& appId) {
  if (initialized_) return;
  initialized_ = true;
  Log::Info("Ad-unit adverts: app " + appId);
}

// The advert keeps a reference to this network and unregisters through it when destroyed, so the
// network must outlive it.
std::unique_ptr<RewardedAd> SimulatedUnitAds::CreateRewardedAd(const std::string& adUnitId) {
  return std::make_unique<SimRewarded>(*this, adUnitId);
}

std::unique_ptr<InterstitialAd> SimulatedUnitAds::CreateInterstitialAd(const std::string& adUnitId) {
  return std::make_unique<SimInterstitial>(*this, adUnitId);
}

std::unique_ptr<BannerView> SimulatedUnitAds::CreateBannerView(const std::string& adUnitId, AdSize size,
                                                               AdPosition position) {
  (void)size;
  (void)position;  // the strip's template places the standard banner at the bottom
  return std::make_unique<SimBanner>(*this, adUnitId);
}

// Malformed data returns false and leaves the current state alone. Once true is restored, a later
// Initialize returns early.
bool SimulatedUnitAds::Restore(const nlohmann::json& saved) {
  if (!saved.is_object() || !saved.contains("initialized") || !saved["initialized"].is_boolean()) return false;
  initialized_ = saved["initialized"].get<bool>();
  return true;
}

uint64_t SimulatedUnitAds::Register(Kind kind, const std::string& unitId, void* object) {
  // Ids start at 1, which leaves 0 in bannerSlot_ to mean that no banner is up.
  slots_.emplace(++nextId_, Slot{kind, unitId, State::Idle, 0, object});
  return nextId_;
}

void SimulatedUnitAds::Unregister(uint64_t id) {
  slots_.erase(id);
  // Only the banner that put up the current strip takes it down; dropping one that was already
  // replaced leaves the newer strip alone.
  if (id != bannerSlot_) return;
  if (GameObject* strip = banner_.get()) strip->scene().Destroy(strip);
  banner_ = nullptr;
  bannerSlot_ = 0;
}

void SimulatedUnitAds::Load(uint64_t id) {
  auto it = slots_.find(id);
  if (it == slots_.end() || it->second.state == State::Showing) return;
  Slot& slot = it->second;
  // Only a rewarded advert hears of this failure; interstitials and banners just stay idle.
  if (!initialized_) {
    slot.state = State::Idle;
    if (slot.kind == Kind::Rewarded)
      Raise([ad = static_cast<RewardedAd*>(slot.object)] { ad->OnAdFailedToLoad.Raise("The network is not initialised"); });
    return;
  }
  // With a fill of Never the request ends here without any notification. Otherwise loading again
  // restarts the wait, even for an advert already loaded.
  slot.state = inventory_.fill == AdFill::Never ? State::Idle : State::Loading;
  slot.wait = inventory_.loadSeconds;
  mayBeLoading_ |= slot.state == State::Loading;
}

bool SimulatedUnitAds::IsLoaded(uint64_t id) const {
  auto it = slots_.find(id);
  return it != slots_.end() && it->second.state == State::Loaded;
}

void SimulatedUnitAds::Tick(float dt) {
  if (!mayBeLoading_) return;
  // Collected first: a handler run by a notification may create or drop adverts.
  std::vector<uint64_t> due;
  bool loading = false;
  for (auto& [id, slot] : slots_) {
    if (slot.state != State::Loading) continue;
    // With a wait of 1.0 and frames of 0.4 the rest goes 0.6, 0.2, -0.2, so the third frame loads
    // it. A wait of zero still needs one Tick.
    if ((slot.wait -= dt) <= 0)
      due.push_back(id);
    else
      loading = true;
  }
  // Written before the notifications go out, so that a Load made by a handler can set it again
  // without being overwritten.
  mayBeLoading_ = loading;
  for (uint64_t id : due)
    if (auto it = slots_.find(id); it != slots_.end()) Loaded(id, it->second);
}

void SimulatedUnitAds::Loaded(uint64_t id, Slot& slot) {
  // Any fill other than Ready fails here, after the full wait. An interstitial gets no
  // notification either way, so its owner has to ask IsLoaded.
  bool filled = inventory_.fill == AdFill::Ready;
  slot.state = filled ? State::Loaded : State::Idle;
  if (slot.kind == Kind::Banner) {
    if (filled) ShowBanner(id);
  } else if (slot.kind == Kind::Rewarded) {
    auto* ad = static_cast<RewardedAd*>(slot.object);
    if (filled)
      Raise([ad] { ad->OnAdLoaded.Raise(); });
    else
      Raise([ad] { ad->OnAdFailedToLoad.Raise("No fill"); });
  }
}

// One banner on screen: a newer one takes the place of the one before.
void SimulatedUnitAds::ShowBanner(uint64_t id) {
  if (!bannerTemplate_ || !Scene::HasCurrent()) return;
  if (GameObject* old = banner_.get()) old->scene().Destroy(old);
  banner_ = Scene::Current().Instantiate(bannerTemplate_);
  bannerSlot_ = id;
}

void SimulatedUnitAds::Show(uint64_t id) {
  auto it = slots_.find(id);
  if (it == slots_.end() || it->second.state != State::Loaded || it->second.kind == Kind::Banner) return;
  Slot& slot = it->second;
  // A refused rewarded advert reports the failure and stays Loaded, so it can be tried again.
  if (slot.kind == Kind::Rewarded && (inventory_.outcome == AdOutcome::FailShow || showing_ || !Scene::HasCurrent())) {
    Raise([ad = static_cast<RewardedAd*>(slot.object)] { ad->OnAdFailedToShow.Raise("The advert could not be shown"); });
    return;
  }
  // Only interstitials can be stopped here, and they are refused silently.
  if (showing_ || !Scene::HasCurrent()) return;
  slot.state = State::Showing;
  showing_ = true;
  if (slot.kind == Kind::Interstitial)
    Raise([ad = static_cast<InterstitialAd*>(slot.object)] { ad->OnAdOpening.Raise(); });
  bool rewarded = slot.kind == Kind::Rewarded;
  std::optional<ShowResult> answer;
  // An interactive run leaves the answer empty. Otherwise it is fixed now: an outcome of Skip
  // gives Skipped for a rewarded advert, while an interstitial still gets Finished.
  if (!inventory_.interactive)
    answer = rewarded && inventory_.outcome == AdOutcome::Skip ? ShowResult::Skipped : ShowResult::Finished;
  std::string caption = (rewarded ? "Rewarded video \"" : "Interstitial \"") + slot.unitId + "\"";
  AdScreen::Open(screen_)->Begin(caption, inventory_.videoSeconds, answer,
                                 [this, id](ShowResult result) { Finished(id, result == ShowResult::Finished); });
}

// An advert shows once; its owner may have dropped it while it played.
void SimulatedUnitAds::Finished(uint64_t id, bool earned) {
  // Cleared before the lookup; otherwise an advert dropped while it played would block every later
  // show.
  showing_ = false;
  auto it = slots_.find(id);
  if (it == slots_.end()) return;
  Slot& slot = it->second;
  slot.state = State::Gone;
  if (slot.kind == Kind::Interstitial) {
    Raise([ad = static_cast<InterstitialAd*>(slot.object)] { ad->OnAdClosed.Raise(); });
    return;
  }
  auto* ad = static_cast<RewardedAd*>(slot.object);
  // The reward is raised before the close, and a skipped advert raises only the close.
  if (earned) Raise([ad] { ad->OnUserEarnedReward.Raise(AdReward{"Diamonds", 30}); });
  Raise([ad] { ad->OnAdClosed.Raise(); });
}

}  // namespace sb
