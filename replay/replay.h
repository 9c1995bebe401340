#pragma once
// Everything that decides one run, from its scene load to the frame the ball fell: the clock and
// generator the load found, the data files it read, then every frame time and every input.
// The tiles' reseeds need no entry of their own: they read the wall clock, which is the recorded
// start plus the recorded frame times plus the recorded steps that kept it on the device's clock.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/input.h"
#include "engine/math.h"
#include "engine/random.h"
#include "engine/time.h"

namespace sb {

// The input of one frame that had any (frames without one had none).
struct ReplayInput {
  uint32_t frame = 0;
  InputFrame input;
  bool pauseChanged = false;  // the window lost or regained focus just before this frame
  bool paused = false;
};

// The window changed size just before this frame.
struct ReplayResize {
  uint32_t frame = 0;
  float width = 0, height = 0;
};

// The wall clock stepped (to keep to the device's clock) just before this frame, pause included.
struct ReplayWallStep {
  uint32_t frame = 0;
  int64_t milliseconds = 0;
};

// What the recording game saw at the end; a re-play checks itself against it and trusts it no further.
struct ReplayOutcome {
  int32_t score = 0;
  uint32_t diamonds = 0;
  Vec3 ball;
};

struct Replay {
  std::string version;  // the build that recorded it
  Time::State clock;    // at the load, wall-clock start included
  Random::State random{};
  float screenWidth = 0, screenHeight = 0;
  // The session's simulated advert networks: whether there are any, answered by the player, and
  // the mode they were given ("" for the settings' own).
  bool simulatedAds = true;
  bool interactiveAds = false;
  std::string adsMode;
  // The player's public key (32 bytes) the run was keyed with: its reseeds mixed in the key's salt,
  // so it plays the same way under that key only. Empty for an unkeyed run.
  std::string publicKey;
  std::string prefs, save;  // the preference and save files as the load read them ("" when missing)
  // What lived on into the load from the session before it (GameSession::Carried): the advert
  // networks' state, the calendar that survives loads. Empty in files of formats before 4: a
  // re-play then starts as a fresh launch does.
  std::string carried;
  std::vector<float> frameTimes;
  std::vector<ReplayInput> inputs;
  std::vector<ReplayResize> resizes;
  std::vector<ReplayWallStep> wallSteps;
  ReplayOutcome outcome;
};

}  // namespace sb
