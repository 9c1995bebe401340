/*
 * Gates full-screen adverts by runs ended and time since the last one, on one object kept across
 * scene loads.
 */
#include "ads/interstitial_pacing.h"
#include "engine/game_object.h"
#include "engine/scene.h"

namespace sb {

bool InterstitialPacing::Allows(float now) const {
  // On a first launch runs 1 to 3 stay quiet, and the fourth is the first that may pass.
  if (firstLaunch && runsEnded_ <= kQuietRunsOfFirstLaunch) return false;
  return !lastShownAt_ || now - *lastShownAt_ >= kSpacingSeconds;
}

InterstitialPacing* InterstitialPacing::ForLaunch(Scene& scene, bool saveFileExists) {
  if (auto* kept = scene.FindObjectOfType<InterstitialPacing>(true)) return kept;
  GameObject* o = scene.CreateObject("InterstitialPacing");
  scene.DontDestroyOnLoad(o);
  auto* pacing = o->AddComponent<InterstitialPacing>();
  pacing->firstLaunch = !saveFileExists;
  return pacing;
}

}  // namespace sb
