/*
 * Sets up, runs and takes down one game in a chosen World. The constructor opens the stores, fixes
 * clock and randomness, installs the simulated adverts and restores carried state, all before the
 * main scene loads, because the load may use them. Frame then makes that World current and moves
 * the adverts, the scene and the services on in turn. Carried packs as JSON what outlives a scene
 * load, and RestoreCarried feeds it to a later session.
 */
#include "scene/game_session.h"

#include <chrono>
#include <nlohmann/json.hpp>

#include "ads/interstitial_pacing.h"
#include "engine/assets.h"
#include "engine/data_folders.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/math.h"
#include "engine/preference_store.h"
#include "engine/random.h"
#include "engine/screen.h"
#include "engine/settings.h"
#include "engine/time.h"
#include "engine/ui_canvas.h"
#include "engine/ui_rect_transform.h"
#include "platform/placement_ads.h"
#include "platform/unit_ads.h"
#include "scene/ads_layout.h"
#include "scene/main_scene.h"
#include "sdk/ads/simulated_placement_ads.h"
#include "sdk/ads/simulated_unit_ads.h"
#include "sdk/services/local_services.h"
#include "services/daily_rewards.h"
#include "signing/run_salt.h"
#include "engine/world.h"

namespace sb {

namespace {
// Fills own through the reference while the constructor's initialisers run, so ownWorld_ must stay
// declared before world_; declared after it, its own initialisation would come later and lose the
// new World.
World* OwnedOrCurrent(std::unique_ptr<World>& own, bool makeOwn) {
  if (!makeOwn) return &World::Current();
  own = std::make_unique<World>();
  return own.get();
}

// Where no salt can be computed the session plays unkeyed, and its recorder records no key (it asks
// RunSalt the same), so no run claims a key it was not played with.
void KeyRuns(const std::string& key) {
  std::optional<uint64_t> salt = key.empty() ? std::nullopt : RunSalt::Of(key);
  if (!key.empty() && !salt) Log::Error("This build cannot key runs to the player's key; they are played unkeyed");
  // A salt of 0 stands for unkeyed play, whether the key was empty or no salt could be had for it.
  Random::SetSalt(salt.value_or(0));
}
}  // namespace

GameSession::GameSession(const SessionConfig& config)
    : world_(OwnedOrCurrent(ownWorld_, config.ownWorld)), entered_(*world_), loop_(scene_) {
  // The folders come first: the preference store's path on the next line is built from them.
  DataFolders::Configure(config.dataDir, config.cacheDir);
  PlayerPrefs::Open(DataFolders::Data() / "prefs.json");
  Settings::Load(Assets::Path("settings.json"));
  if (config.userSettings) Settings::LoadUserFile();
  if (config.screenSize) Screen::SetSize(config.screenSize->x, config.screenSize->y);
  if (config.wallClockStart) {
    Time::SetWallClockStart(*config.wallClockStart, config.wallClockMillis);
  } else {
    auto now = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch());
    // Splits the milliseconds into whole seconds and the rest: 12345 becomes 12 and 345.
    Time::SetWallClockStart(static_cast<std::time_t>(now.count() / 1000), static_cast<int>(now.count() % 1000));
  }
  // The salt goes in before the seed, since seeding mixes it in.
  KeyRuns(config.playerKey);
  Random::InitState(config.seed.value_or(static_cast<int32_t>(std::time(nullptr))));
  // A recorded clock and generator state replace what was just set, so they must come after the
  // wall clock and the seed.
  if (config.clock) Time::Restore(*config.clock);
  if (config.random) Random::SetState(*config.random);
  services_ = std::make_unique<LocalServices>(LocalServicesOptions{DataFolders::Data(), config.openSharedFolder});
  // The hook is copied into the function because later loads run it when config may be gone.
  scene_.SetBeforeLoad([this, hook = config.beforeLoad] {
    if (hook) hook(*this);
  });
  if (config.simulatedAds) InstallAds(config);
  // Needs the networks from InstallAds to restore into, and must come before the load that takes
  // up the calendar and pacing it hands over.
  if (!config.carried.empty()) RestoreCarried(config.carried);
  LoadMainScene(scene_);
  entered_.Leave();
}

GameSession::~GameSession() {
  // Members go in reverse order of declaration, so the scope outlasts the scene, the networks and
  // the services, and the World outlasts the scope.
  entered_.Enter();  // left after the members below have gone
  scene_.Close();  // components first: they hold on to the services
  services_.reset();
  // The global pointer is cleared while the network still exists. Without one of its own, the
  // session leaves alone whatever was installed by others.
  if (placementAds_) PlacementAds::Install(nullptr);
  if (unitAds_) UnitAds::Install(nullptr);
  PlayerPrefs::Close();
}

void GameSession::InstallAds(const SessionConfig& config) {
  AdInventory inventory = AdInventory::FromSettings();
  if (config.adsMode && !inventory.ApplyMode(*config.adsMode))
    Log::Error("Unknown advert mode \"" + *config.adsMode + "\"; the settings' one is kept");
  inventory.interactive = config.interactiveAds;
  // The first placement is the network's default.
  placementAds_ = std::make_unique<SimulatedPlacementAds>(
      inventory, std::vector<std::string>{"video", "rewardedVideo", "DoubleDiamond"}, AdScreenTemplate());
  unitAds_ = std::make_unique<SimulatedUnitAds>(inventory, AdScreenTemplate(), BannerTemplate());
  PlacementAds::Install(placementAds_.get());
  UnitAds::Install(unitAds_.get());
}

std::string GameSession::Carried() const {
  nlohmann::json carried = nlohmann::json::object();
  if (placementAds_) carried["placementAds"] = placementAds_->Save();
  if (unitAds_) carried["unitAds"] = unitAds_->Save();
  if (std::optional<nlohmann::json> calendar = DailyRewards::Survivor()) carried["calendar"] = *calendar;
  if (std::optional<nlohmann::json> pacing = InterstitialPacing::Saved(scene_)) carried["advertPacing"] = *pacing;
  return carried.dump();
}

// Anything that cannot be restored is said once; the re-play then plays from a fresh start and
// will not match a recording that began elsewhere.
void GameSession::RestoreCarried(const std::string& text) {
  // With exceptions off, bad text gives a discarded value, which is not an object and so takes the
  // same way out as a bare number or list.
  nlohmann::json carried = nlohmann::json::parse(text, nullptr, false);
  if (!carried.is_object()) {
    Log::Error("What the run's load carried over is not readable; the re-play starts afresh");
    return;
  }
  // Saved state with no network to take it, as when simulatedAds is off, is reported too.
  if (carried.contains("placementAds") && !(placementAds_ && placementAds_->Restore(carried["placementAds"])))
    Log::Error("The placement adverts the run's load carried over cannot be restored");
  if (carried.contains("unitAds") && !(unitAds_ && unitAds_->Restore(carried["unitAds"])))
    Log::Error("The ad-unit adverts the run's load carried over cannot be restored");
  if (carried.contains("calendar")) DailyRewards::HandToNextLoad(carried["calendar"]);
  if (carried.contains("advertPacing")) InterstitialPacing::HandToNextLoad(carried["advertPacing"]);
}

void GameSession::Frame(float dt, const InputFrame& input, const std::function<void()>& draw) {
  WorldScope playing(*world_);
  if (placementAds_) placementAds_->Tick(dt);
  if (unitAds_) unitAds_->Tick(dt);
  loop_.Frame(dt, input, draw);
  // Runs after the loop, so the services see the wall clock as this frame left it.
  services_->Frame(Time::WallClockSeconds());
}

}  // namespace sb
