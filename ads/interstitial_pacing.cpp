/*
 * Keeps the times and run count that decide whether an interstitial may interrupt. ForLaunch finds
 * the surviving record or creates one, Shown and NoteFullScreen stamp it, and Allows and
 * RecentlyShown read it. Saved and HandToNextLoad carry a copy into a later load, where ForLaunch
 * takes it up through Restore.
 */
#include "ads/interstitial_pacing.h"

#include <utility>

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "engine/world.h"

namespace sb {

namespace {
std::optional<nlohmann::json>& Handed() {
  static WorldLocal<std::optional<nlohmann::json>> handed;
  return *handed;
}

nlohmann::json Seconds(const std::optional<float>& at) { return at ? nlohmann::json(*at) : nlohmann::json(); }

// A time as Saved wrote it: null for none; false for anything else.
bool ReadSeconds(const nlohmann::json& saved, const char* key, std::optional<float>& at) {
  if (!saved.contains(key)) return false;
  const nlohmann::json& v = saved[key];
  if (v.is_null()) {
    at.reset();
    return true;
  }
  if (!v.is_number()) return false;
  at = v.get<float>();
  return true;
}
}  // namespace

// The game-over panel counts its run before asking, so on a first launch panels 1 to 3 are refused
// and the fourth may pass. After an interstitial at 100 s the next is allowed from 280 s, but a
// rewarded video at 250 s moves that to 310 s.
bool InterstitialPacing::Allows(float now) const {
  if (firstLaunch && runsEnded_ <= kQuietRunsOfFirstLaunch) return false;
  if (RecentlyShown(now)) return false;
  return !lastShownAt_ || now - *lastShownAt_ >= kSpacingSeconds;
}

// With no advert recorded this is false; a gap of exactly 60 s no longer counts as recent.
bool InterstitialPacing::RecentlyShown(float now) const {
  return lastFullScreenAt_ && now - *lastFullScreenAt_ < kFullScreenGapSeconds;
}

void InterstitialPacing::Shown(float now) {
  lastShownAt_ = now;
  FullScreenShown(now);
}

void InterstitialPacing::NoteFullScreen(Scene& scene) {
  if (auto* pacing = scene.FindObjectOfType<InterstitialPacing>(true)) pacing->FullScreenShown(Time::Clock());
}

InterstitialPacing* InterstitialPacing::ForLaunch(Scene& scene, bool saveFileExists) {
  if (auto* kept = scene.FindObjectOfType<InterstitialPacing>(true)) return kept;
  GameObject* o = scene.CreateObject("InterstitialPacing");
  scene.DontDestroyOnLoad(o);
  auto* pacing = o->AddComponent<InterstitialPacing>();
  // Set before Restore, so a valid handed record overrides what the save file suggests.
  pacing->firstLaunch = !saveFileExists;
  // Taking the record empties the slot, so a later load cannot take up the same one again.
  std::optional<nlohmann::json> handed = std::exchange(Handed(), std::nullopt);
  if (handed && !pacing->Restore(*handed)) Log::Error("The advert pacing handed to this load cannot be taken up");
  return pacing;
}

std::optional<nlohmann::json> InterstitialPacing::Saved(const Scene& scene) {
  const auto* pacing = scene.FindObjectOfType<InterstitialPacing>(true);
  if (!pacing) return std::nullopt;
  return nlohmann::json{{"firstLaunch", pacing->firstLaunch},
                        {"runsEnded", pacing->runsEnded_},
                        {"lastShownAt", Seconds(pacing->lastShownAt_)},
                        {"lastFullScreenAt", Seconds(pacing->lastFullScreenAt_)}};
}

void InterstitialPacing::HandToNextLoad(const nlohmann::json& saved) { Handed() = saved; }

// Reads both times into locals and checks every field before assigning, so a malformed record
// returns false and leaves the pacing unchanged. The keys and types must match those written by
// Saved.
bool InterstitialPacing::Restore(const nlohmann::json& saved) {
  std::optional<float> shown, fullScreen;
  if (!saved.is_object() || !saved.contains("firstLaunch") || !saved["firstLaunch"].is_boolean() ||
      !saved.contains("runsEnded") || !saved["runsEnded"].is_number_integer() ||
      !ReadSeconds(saved, "lastShownAt", shown) || !ReadSeconds(saved, "lastFullScreenAt", fullScreen))
    return false;
  firstLaunch = saved["firstLaunch"].get<bool>();
  runsEnded_ = saved["runsEnded"].get<int>();
  lastShownAt_ = shown;
  lastFullScreenAt_ = fullScreen;
  return true;
}

}  // namespace sb
