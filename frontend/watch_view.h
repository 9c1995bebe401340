#pragma once
// The leaderboard card's view of a ranked run: the run plays over the game, in the game's view and
// at its recorded pace, with its player's name and the score counting up, and a BACK button
// (Escape too) that returns to the card. The game waits meanwhile: it is neither stepped nor
// recorded, and takes up where it was, the card still open.
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "engine/input_frame.h"
#include "frontend/renderer.h"
#include "frontend/scene_renderer.h"
#include "platform/run_viewer.h"
#include "replay/replay.h"
#include "replay/watched_run.h"

namespace sb {

class WatchView final : public RunViewer {
 public:
  explicit WatchView(Renderer& renderer) : renderer_(renderer), sceneRenderer_(renderer) {}

  bool CanWatch() const override { return true; }
  void Asked() override { askedAt_ = std::chrono::steady_clock::now(); }
  std::string Watch(std::string_view replayBytes, const std::string& player) override;
  std::optional<std::string> KeptBest(int64_t score) const override;

  // A run is being watched: the front end gives its frames to Frame instead of the game.
  bool Active() const { return pending_.has_value() || run_ != nullptr; }
  // One displayed frame of the run: dt of the viewer's time on, drawn at the window's size.
  void Frame(const InputFrame& input, float dt, int width, int height);
  // The run being watched (null before its first frame and after BACK), and whose it is.
  const WatchedRun* run() const { return run_.get(); }
  const std::string& player() const { return player_; }
  // The rows along the top that BACK and the caption take; the run is drawn beneath them.
  static int BandHeight(int width, int height);
  // For a check of what a watched frame shows.
  SceneRenderer& sceneRenderer() { return sceneRenderer_; }

 private:
  struct Box {
    float x, y, w, h;
    bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
  };
  static Box BackButton(int width, int height);
  void Start();
  void Draw(int width, int height);
  void DrawOverlay(int width, int height, int score);

  Renderer& renderer_;
  SceneRenderer sceneRenderer_;
  std::optional<Replay> pending_;  // handed over by the card, started at the next frame
  std::unique_ptr<WatchedRun> run_;
  std::string player_;
  std::chrono::steady_clock::time_point askedAt_ = std::chrono::steady_clock::now();
  bool backHeld_ = false;  // the pointer went down on BACK
};

}  // namespace sb
