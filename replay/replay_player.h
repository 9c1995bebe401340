#pragma once
// Plays a recorded run again in a session of its own: a data folder in memory holding the files the
// load read, the clock and generator the load found, then the recorded frame times and inputs.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "replay/replay.h"
#include "replay/tap_timing.h"
#include "scene/game_session.h"
#include "engine/world.h"

namespace sb {

class ReplayPlayer {
 public:
  // Why this build cannot play the run ("" when it can): a keyed run where no salt can be computed
  // would play as another run. Callers refuse such a replay before making a player of it.
  static std::string Unplayable(const Replay& replay);
  explicit ReplayPlayer(Replay replay);
  ~ReplayPlayer();
  ReplayPlayer(const ReplayPlayer&) = delete;

  bool Finished() const { return frame_ >= replay_.frameTimes.size(); }
  void Step(const std::function<void()>& draw = {});
  void Run();
  // What the re-play saw, in the replay's own terms.
  ReplayOutcome Outcome() const;
  // One JSON line: score, diamonds, frames, the ball, the frames played when it fell (if it did),
  // whether the recording saw the same, and how its turns fell against its corners ("taps").
  std::string Summary() const;
  // Whether the re-play ended as the recording saw its run end (score, diamonds, the ball to the bit).
  bool MatchesRecording() const;
  const Replay& replay() const { return replay_; }
  // Reading the session between steps needs the re-play's World current (Enter).
  GameSession& session() { return *session_; }
  [[nodiscard]] WorldScope Enter() const { return WorldScope(*world_); }
  size_t frame() const { return frame_; }
  // The frame time of the next frame (the window paces itself by it).
  float NextFrameTime() const { return replay_.frameTimes[frame_]; }

 private:
  // The game the re-play is, apart from any other in the process: re-plays may take turns on one
  // thread or run on many. Every member function plays or reads it in its own scope.
  std::unique_ptr<World> world_ = std::make_unique<World>();
  Replay replay_;
  std::unique_ptr<GameSession> session_;
  size_t frame_ = 0;
  size_t nextInput_ = 0;
  size_t nextResize_ = 0;
  size_t nextWallStep_ = 0;
  std::optional<size_t> fellAt_;  // frames played when the ball was first seen fallen
  TapTiming timing_;
};

}  // namespace sb
