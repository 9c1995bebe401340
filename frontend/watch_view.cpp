#include "frontend/watch_view.h"

#include <algorithm>
#include <cmath>

#include "engine/file_system.h"
#include "engine/log.h"
#include "engine/screen.h"
#include "replay/replay_format.h"
#include "replay/replay_recorder.h"
#include "scene/ui_palette.h"

namespace sb {

namespace {

float TextSize(int width, int height) { return std::max(24.0f, std::min(width, height) * 0.045f); }

}  // namespace

std::string WatchView::Watch(std::string_view replayBytes, const std::string& player) {
  std::string refusal;
  std::optional<Replay> replay = WatchedRun::Readable(replayBytes, refusal);
  if (!replay) return refusal;
  pending_ = std::move(replay);
  player_ = player.empty() ? "a player" : player;
  return "";
}

// In the game's World: its data folder keeps the best run's replay.
std::optional<std::string> WatchView::KeptBest(int64_t score) const {
  std::optional<std::string> bytes = files::ReadAll(ReplayRecorder::BestRunPath(), ReplayFormat::kMaxReplayBytes);
  if (!bytes) return std::nullopt;
  ReplayFormat::Decoded kept = ReplayFormat::Decode(*bytes, "");
  if (!kept.replay || kept.replay->outcome.score != score) return std::nullopt;
  return bytes;
}

void WatchView::Start() {
  run_ = std::make_unique<WatchedRun>(std::move(*pending_));
  pending_.reset();
  backHeld_ = false;
}

// In a band along the top, apart from the run's own buttons and score beneath it.
WatchView::Box WatchView::BackButton(int width, int height) {
  const float size = TextSize(width, height);
  return {size * 0.5f, size * 0.4f, size * 4.6f, size * 1.8f};
}

// The band holds BACK and the caption; the run is drawn in the rest of the window, beneath it, so
// the band covers nothing of the run's own score, diamonds or buttons.
int WatchView::BandHeight(int width, int height) {
  const Box b = BackButton(width, height);
  return static_cast<int>(std::ceil(b.y * 2 + b.h));
}

void WatchView::Frame(const InputFrame& input, float dt, int width, int height) {
  const bool starting = pending_.has_value();
  if (starting) Start();
  // BACK answers the click (press and release on it), as the game's buttons do; Escape at once.
  const Box back = BackButton(width, height);
  if (input.pointerPressed) backHeld_ = back.Contains(input.pointerPosition);
  if (input.backKey || (input.pointerReleased && backHeld_ && back.Contains(input.pointerPosition))) {
    run_.reset();
    return;
  }
  run_->Advance(starting ? 0 : dt);
  Draw(width, height);
  if (starting)
    Log::Info("Watching " + player_ + "'s run: first frame " +
              std::to_string(static_cast<int>(
                  std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - askedAt_).count())) +
              " ms after the row was tapped");
}

void WatchView::Draw(int width, int height) {
  const int score = run_->Score();
  ReplayPlayer& player = run_->player();
  auto watching = player.Enter();
  // The run keeps the screen it was recorded on; only its drawing takes the window's, less the band.
  const float recordedWidth = Screen::Width(), recordedHeight = Screen::Height();
  const int band = BandHeight(width, height);
  Screen::SetSize(static_cast<float>(width), static_cast<float>(std::max(height - band, 1)));
  sceneRenderer_.DrawBelow(player.session().scene(), width, height, band, [&] { DrawOverlay(width, height, score); });
  Screen::SetSize(recordedWidth, recordedHeight);
}

void WatchView::DrawOverlay(int width, int height, int score) {
  const float size = TextSize(width, height);
  const Box b = BackButton(width, height);
  renderer_.DrawRect(0, 0, static_cast<float>(width), static_cast<float>(BandHeight(width, height)),
                     Color::FromBytes(30, 34, 44, 255));
  renderer_.DrawRoundedRect(b.x, b.y, b.w, b.h, b.h * 0.3f, backHeld_ ? palette::kInk : palette::kAccent);
  const float baseline = b.y + b.h / 2 + size * 0.35f;
  renderer_.DrawText("BACK", b.x + b.w / 2, baseline, size, Color::White(), TextAlign::Center);
  std::string caption = run_->Finished() ? player_ + "'s run ended: " + std::to_string(score)
                                         : "WATCHING " + player_ + "   " + std::to_string(score);
  renderer_.DrawText(caption, b.x + b.w + size * 0.8f, baseline, size, Color::White(), TextAlign::Left);
}

}  // namespace sb
