#pragma once
// Records every run of a session as it is played: each scene load starts a recording, the frame the
// ball falls ends it. A run that beats the best score so far is kept in the data folder.
// Steady frames do not allocate: the buffers are reserved once and reused from run to run.
#include <filesystem>
#include <functional>
#include <optional>

#include "replay/replay.h"
#include "scene/game_session.h"
#include "engine/input.h"

namespace sb {

class ReplayRecorder {
 public:
  ReplayRecorder();
  ReplayRecorder(const ReplayRecorder&) = delete;

  // Hooks the recorder into a session about to be made; call before constructing it, once the
  // config's advert settings are final.
  void Attach(SessionConfig& config);
  // The window's focus changed; recorded with the next frame.
  void NotePause(bool paused);
  // The front end stepped the wall clock (Time::StepWallClock); recorded with the next frame.
  void NoteWallClockStep(int64_t milliseconds);
  // One frame of the session, recorded first.
  void Frame(GameSession& session, float dt, const InputFrame& input, const std::function<void()>& draw = {});

  // The game is closing (window closed, Ctrl-C): a run under way ends with one more frame, of
  // dt and the quit input, in which the game ends it as if the ball fell; so it is kept, sent and
  // re-played like any other. Nothing happens in the menus or after a fall.
  void EndRunInProgress(GameSession& session, float dt);

  // The last run that ended, if one has.
  const std::optional<Replay>& lastRun() const { return lastRun_; }
  // The run being recorded, as far as it has gone.
  Replay RunSoFar() const;
  // The run under way passed what a replay holds (ReplayFormat::kMaxFrames) and is not recorded.
  bool tooLong() const { return tooLong_; }
  // Where the best run is kept.
  static std::filesystem::path BestRunPath();

  // Called with each run as it ends.
  std::function<void(const Replay&)> onRunEnded;

 private:
  void BeginRun(GameSession& session);
  void EndRun();
  static ReplayOutcome OutcomeNow();

  Replay current_;
  std::optional<Replay> lastRun_;
  bool recording_ = false;
  bool tooLong_ = false;
  bool pausePending_ = false;
  bool paused_ = false;
  int64_t pendingWallStep_ = 0;
  int priorBest_ = 0;
};

}  // namespace sb
