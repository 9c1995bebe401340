/*
 * Runs one advert from Begin to a single call of done. Begin holds the game and pauses its sounds,
 * Update counts the video down, and a button, the automatic answer or the scene's end closes it.
 * Each of these ways out calls Release and then Finish. A set done_ marks the advert as running,
 * and the exits check it first.
 */
#include "sdk/ads/ad_screen.h"

#include <cmath>

#include "engine/game_object.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "engine/ui_button.h"
#include "engine/ui_text.h"
#include "engine/audio.h"
#include "engine/ref.h"

namespace sb {

AdScreen* AdScreen::Open(const Template& screen) {
  Scene& scene = Scene::Current();
  if (!screen) return scene.CreateObject("Advert")->AddComponent<AdScreen>();
  return scene.Instantiate(screen)->GetComponentInChildren<AdScreen>();
}

void AdScreen::Begin(const std::string& caption, float seconds, std::optional<ShowResult> autoAnswer, Done done) {
  remaining_ = seconds;
  autoAnswer_ = autoAnswer;
  done_ = std::move(done);
  if (captionText) captionText->text = caption;
  if (skipButton) skipButton->onClick.AddListener([this] { End(ShowResult::Skipped); });
  if (closeButton) closeButton->onClick.AddListener([this] { End(ShowResult::Finished); });
  Time::SetGameHeld(true);
  std::vector<AudioSource*> sources;
  scene().FindObjectsOfType(sources);
  for (AudioSource* source : sources)
    if (source->isPlaying()) {
      // Only sources that were playing are remembered, so Release doesn't start one that was
      // silent before.
      source->Pause();
      paused_.emplace_back(source);
    }
  Refresh();
}

void AdScreen::Update() {
  if (!done_) return;
  // Unscaled, because Begin has put the game's own time on hold.
  float dt = Time::UnscaledDeltaTime();
  watched_ += dt;
  remaining_ = std::max(0.0f, remaining_ - dt);
  Refresh();
  // With a 5-second video a skip comes after 1 second. A video shorter than kAutoSkipSeconds runs
  // out first and ends as Finished.
  if (autoAnswer_ == ShowResult::Skipped && watched_ >= kAutoSkipSeconds && remaining_ > 0)
    End(ShowResult::Skipped);
  else if (autoAnswer_ && remaining_ <= 0)
    End(ShowResult::Finished);
}

void AdScreen::Refresh() {
  bool over = remaining_ <= 0;
  // Rounded up: 4.2 seconds left reads 5, and 0 is not shown while the video runs.
  if (countdownText) countdownText->text = over ? "Video over" : std::to_string(static_cast<int>(std::ceil(remaining_)));
  if (skipButton) skipButton->gameObject().SetActive(!over);
  if (closeButton) closeButton->gameObject().SetActive(over);
}

void AdScreen::End(ShowResult result) {
  if (!done_) return;
  // Time and sounds come back before done runs, so its code finds the game going again.
  Release();
  scene().Destroy(&gameObject());
  Finish(result);
}

void AdScreen::Finish(ShowResult result) {
  // Emptied before the call, so an End or OnDestroy that follows finds nothing left to report.
  Done done = std::move(done_);
  done_ = nullptr;
  done(result);
}

void AdScreen::Release() {
  Time::SetGameHeld(false);
  for (const Ref<AudioSource>& source : paused_)
    if (AudioSource* s = source.get()) s->Play();
  paused_.clear();
}

// Taken away with its scene: the advert counts as closed early.
void AdScreen::OnDestroy() {
  if (!done_) return;
  Release();
  Finish(ShowResult::Skipped);
}

}  // namespace sb
