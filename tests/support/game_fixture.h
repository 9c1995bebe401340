#pragma once
// The real scene in a fresh data folder, with a fixed seed and wall clock, driven frame by frame.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input.h"
#include "scene/game_session.h"
#include "sim/autopilot.h"
#include "tests/engine/log_capture.h"
#include "tests/engine/temp_folder.h"
#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/ui_button.h"

namespace sb {
class Button;
class CameraMove;
class GameObject;
class PlayerData;
class PlayerScript;
class TileManager;
class UiManger;
}  // namespace sb

namespace sb::test {

class GameFixture : public testing::Test {
 protected:
  GameFixture();
  ~GameFixture() override;

  // Where the save file and preferences live; write there before StartSession to prepare a launch.
  const std::filesystem::path& DataDir() const { return dataDir; }
  std::filesystem::path SaveFile() const { return dataDir / "PlayerData.json"; }
  std::filesystem::path PrefsFile() const { return dataDir / "prefs.json"; }
  void WriteSaveFile(const std::string& json) const;
  // A stored best score, as a previous launch leaves it.
  void WriteBestScore(int best) const;

  // Builds the session once; the frame helpers call it when a test has not.
  void StartSession();
  // The first-run tutorial pauses the ball until a tap; when set, it is switched off at every
  // scene load.
  bool switchOffTutorial = false;
  GameSession& Session();

  void RunFrame(const InputFrame& input = {});
  void RunFrames(int count);
  // A key tap on one frame.
  void Tap();
  // A press on open screen (no button there, on any screen), released on the next frame: a tap
  // where Space or Enter would press the screen's Play or Retry.
  void TapOpenScreen();
  // Pressed over the button on one frame, released over it on the next.
  void ClickButton(Button* button);
  void PressPlay();
  // Frames with the simulator's bot tapping, until done() holds (checked after each frame).
  bool AutoplayUntil(const std::function<bool()>& done, int maxFrames);
  void Autoplay(int frames) { AutoplayUntil([] { return false; }, frames); }
  // Frames without taps until the run ends.
  bool RunUntilDead(int maxFrames);

  static PlayerScript* Player();
  static TileManager* Tiles();
  static UiManger* Ui();
  static CameraMove* Camera();
  static PlayerData* Progress();

  // Objects of that name in the scene, not counting those being destroyed.
  std::vector<GameObject*> ObjectsNamed(std::string_view name, bool activeOnly);
  // The pooled tiles in use, in path order (each tile lies left of or ahead of the one before).
  std::vector<GameObject*> PathTiles();

  void SwitchOffTutorial();

  LogCapture log;  // declared first: outlives the session, so nothing it logs reaches stderr
  TempFolder temp;
  std::filesystem::path dataDir = temp / "data";  // may be changed before the session starts
  float dt = 1.0f / 60;
  int32_t seed = 4242;
  // The simulated advert networks; off, so a test sees no advert unless it installs its own.
  bool simulatedAds = false;
  std::time_t wallClock = 1700000000;  // 20 seconds past a minute: tiles reseed from the seconds
  Autopilot autopilot;
  std::unique_ptr<GameSession> session;
};

// The real scene without the first-run tutorial, for rules of the run itself.
class RunFixture : public GameFixture {
 protected:
  RunFixture() { switchOffTutorial = true; }
};

}  // namespace sb::test
