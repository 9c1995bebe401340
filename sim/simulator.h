#pragma once
// The program's headless face: runs the scene without a window, with scripted or bot taps,
// writes an optional per-frame trace and ends with one JSON summary line.
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "replay/replay_recorder.h"
#include "scene/game_session.h"
#include "sim/autopilot.h"
#include "sim/human_bot.h"
#include "sim/sim_options.h"
#include "engine/input.h"
#include "engine/math.h"
#include "engine/held_instance.h"
#include "engine/tween_manager.h"
#include "engine/ui_button.h"

namespace sb {

class PlayerScript;

// What a scene holds at a moment: after a reload these must be what they were after the first load.
struct SceneCounts {
  size_t objects = 0, components = 0, routines = 0, tweens = 0, pooledTiles = 0;
  int64_t eventHandlers = 0;
  bool operator==(const SceneCounts&) const = default;
};

class Simulator {
 public:
  // Plays in a World of its own, or in the one given (the window's, which it draws).
  explicit Simulator(SimOptions options, World* world = nullptr);
  ~Simulator();

  // Runs to the end; the summary is the last line written to out. Exit status: 0, or 2 when the
  // trace could not be written (the error is on stderr).
  int Run(std::FILE* out);
  // One frame, with the input the options call for; draw runs where the frame is drawn.
  void Step(const std::function<void()>& draw = {});
  bool Finished() const;
  std::string Summary() const;
  GameSession& session() { return *session_; }
  int64_t frame() const { return frame_; }
  int runs() const { return runs_; }
  SceneCounts Counts();
  // Resident memory of this process in kB (0 where the system does not say).
  static long ResidentKb();
  // Why the trace failed (it stops the run), or empty.
  const std::string& traceError() const { return traceError_; }
  // The frame time a frame gets: the scripted or fixed one, no longer than the window allows.
  double FrameSeconds(int64_t frame) const;

 private:
  InputFrame NextInput();
  void WriteTrace();
  void WriteStats();
  void FailTrace(const char* what);
  bool BotWantsTap();
  InputFrame ScriptedInput(int64_t frame);
  // The press of a click over a button; the release comes with the next frame's input.
  InputFrame Click(Button* button);

  // The last run that ended, or the run so far (a recorder is there).
  Replay RecordedRun() const;
  // Writes the --record file; false (logged) when it cannot.
  bool WriteRecording() const;

  SimOptions options_;
  std::unique_ptr<ReplayRecorder> recorder_;
  std::unique_ptr<GameSession> session_;
  Autopilot autopilot_;
  std::optional<HumanBot> human_;
  HeldInstance<PlayerScript> player_;  // the ball's script
  std::FILE* trace_ = nullptr;
  std::string traceError_;
  int64_t frame_ = 0;
  int64_t frameLimit_ = 0;
  int64_t deadSince_ = -1;
  int64_t playPressedAt_ = -1;
  int runs_ = 1;
  int64_t retriedAt_ = 0;  // the frame of the last retry
  int lastLoad_ = 0;
  // Game seconds from the start of the frame of the last press the simulator made (a bot's tap
  // or a click on a button) to the coming frame: the bots' fingers wait out the tap gap.
  double sinceTap_ = Autopilot::kNoTapYet;
  bool clickPending_ = false;
  Vec2 clickAt_;
};

}  // namespace sb
