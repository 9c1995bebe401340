#pragma once
// The program's headless face: runs the scene without a window, with scripted or bot taps,
// writes an optional per-frame trace and ends with one JSON summary line.
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "replay/replay_recorder.h"
#include "scene/game_session.h"
#include "sim/autopilot.h"
#include "sim/sim_options.h"

namespace sb {

class Simulator {
 public:
  explicit Simulator(SimOptions options);
  ~Simulator();

  // Runs to the end; the summary is the last line written to out.
  int Run(std::FILE* out);
  // One frame, with the input the options call for; draw runs where the frame is drawn.
  void Step(const std::function<void()>& draw = {});
  bool Finished() const;
  std::string Summary() const;
  GameSession& session() { return *session_; }
  int64_t frame() const { return frame_; }
  int runs() const { return runs_; }

 private:
  InputFrame NextInput();
  void WriteTrace();
  // The press of a click over a button; the release comes with the next frame's input.
  InputFrame Click(Button* button);

  // Writes the --record file; false (logged) when it cannot.
  bool WriteRecording() const;

  SimOptions options_;
  std::unique_ptr<ReplayRecorder> recorder_;
  std::unique_ptr<GameSession> session_;
  Autopilot autopilot_;
  std::FILE* trace_ = nullptr;
  int64_t frame_ = 0;
  int64_t frameLimit_ = 0;
  int64_t deadSince_ = -1;
  int64_t playPressedAt_ = -1;
  int runs_ = 1;
  int lastLoad_ = 0;
  bool clickPending_ = false;
  Vec2 clickAt_;
};

}  // namespace sb
