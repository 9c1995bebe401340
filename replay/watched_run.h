#pragma once
// A recorded run watched as it was played: each recorded frame is shown when the viewer's time
// reaches it, whatever the viewer's own frame rate. Used by the leaderboard card's view in the
// window and on the page, and by `switchback watch` and `replay --window`.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "replay/replay.h"
#include "replay/replay_player.h"

namespace sb {

class WatchedRun {
 public:
  // The run in a replay file's bytes when this build can show it; else nothing and why, in a
  // player's words (short enough for the card), with the particulars in detail (which build made
  // it, what is damaged). Another build's run says so rather than playing a path this build would not take.
  static std::optional<Replay> Readable(std::string_view bytes, std::string& refusal, std::string* detail = nullptr);
  // Why-not and detail the same way for a run decoded from any build ("" when it can be shown).
  static std::string Refusal(const Replay& replay, std::string* detail = nullptr);

  explicit WatchedRun(Replay replay);
  WatchedRun(const WatchedRun&) = delete;

  // The viewer's time went on by `seconds`: plays the recorded frames whose time has come. A viewer
  // that stalled catches up by at most kMaxCatchUp frames, and then goes on from where it is.
  void Advance(double seconds);
  bool Finished() const { return player_.Finished(); }
  // The score so far, as the game counts it.
  int Score() const;
  // Reading or drawing the run's scene needs its World current (Enter).
  ReplayPlayer& player() { return player_; }
  // The recorded time of the frames shown so far, in seconds.
  double Shown() const { return due_; }

  static constexpr int kMaxCatchUp = 30;

 private:
  ReplayPlayer player_;
  double elapsed_ = 0, due_ = 0;
};

}  // namespace sb
