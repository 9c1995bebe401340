#pragma once
// A running game: data folders, preference store, settings, the seed and wall clock, the scene
// and its frame loop. The window and the simulator each drive one.
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/game_loop.h"
#include "engine/random.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "engine/world.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/math.h"
#include "engine/ui_canvas.h"

namespace sb {

class GameSession;
class LocalServices;

struct SessionConfig {
  // A session plays in the World current where it is made (the program's, a batch job's, a
  // test's). With ownWorld it brings its own, made and gone with it: a re-play taking turns with
  // others on one thread.
  bool ownWorld = false;
  // The screen in window pixels, set in the session's World before the scene wakes (the camera
  // and the interface fit themselves to it); none: as that World has it.
  std::optional<Vec2> screenSize;
  std::optional<std::filesystem::path> dataDir;
  std::optional<std::filesystem::path> cacheDir;
  std::optional<int32_t> seed;
  // The player's public key (32 bytes) that keys the session's runs: every reseed mixes in its salt,
  // so each run, retries included, plays the same way again only under this key. Empty: unkeyed.
  std::string playerKey;
  std::optional<std::time_t> wallClockStart;
  // Open the pictures folder after a share (interactive play only).
  bool openSharedFolder = false;
  // A run that began mid-session (after a retry): the clock and generator as its load found them.
  std::optional<Time::State> clock;
  std::optional<Random::State> random;
  // Runs at every scene load, the first one included, once the previous scene is gone (see
  // Scene::SetBeforeLoad).
  std::function<void(GameSession&)> beforeLoad;
  // What lived on into the load a run began at (Carried, as a recording keeps it): restored
  // before the first load, so a re-play starts where the recording's run did.
  std::string carried;
  int wallClockMillis = 0;
  // The simulated advert networks, filled as the settings say unless a --ads mode overrides them.
  // Tests that script their own networks switch them off; in the window a player answers adverts.
  bool simulatedAds = true;
  std::optional<std::string> adsMode;
  bool interactiveAds = false;
  // The user's own settings file on top of the game's (the window's play only: see Settings).
  bool userSettings = false;
};

class SimulatedPlacementAds;
class SimulatedUnitAds;

class GameSession {
 public:
  explicit GameSession(const SessionConfig& config);
  ~GameSession();
  GameSession(const GameSession&) = delete;

  // Plays one frame in the session's World, whichever World is current on the thread.
  void Frame(float dt, const InputFrame& input, const std::function<void()>& draw = {});
  World& world() { return *world_; }
  // The session's World made current for the caller's scope (reading the scene between frames).
  [[nodiscard]] WorldScope Enter() { return WorldScope(*world_); }
  Scene& scene() { return scene_; }
  GameLoop& loop() { return loop_; }
  SimulatedPlacementAds* placementAds() { return placementAds_.get(); }
  // What lives on from one scene load to the next outside the new scene's own making: the
  // simulated advert networks' state, the advert pacing and the calendar that survive loads (JSON text).
  std::string Carried() const;
  SimulatedUnitAds* unitAds() { return unitAds_.get(); }

 private:
  std::unique_ptr<World> ownWorld_;
  World* world_;
  // Current while the session is made and taken apart; left at the end of the constructor.
  WorldScope entered_;
  std::unique_ptr<LocalServices> services_;  // before the scene: it outlives every component
  void InstallAds(const SessionConfig& config);
  void RestoreCarried(const std::string& carried);
  // Before the scene: its components still reach the networks while it closes.
  std::unique_ptr<SimulatedPlacementAds> placementAds_;
  std::unique_ptr<SimulatedUnitAds> unitAds_;
  Scene scene_;
  GameLoop loop_;
};

}  // namespace sb
