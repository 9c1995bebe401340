/*
 * Turns a table of sounds into one audio source per entry and plays them by name. Waking builds
 * the sources and loads the saved mute flag, which must happen before the start step plays the
 * music and announces that flag. Playing and pitch changes both look up the table and do nothing
 * while muted.
 */
#include "audio/audio_manager.h"

#include <string>

#include "services/daily_rewards.h"
#include "engine/world.h"
#include "engine/audio.h"
#include "engine/event.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/preference_store.h"

namespace sb {

Event<int>& AudioManager::AudioMuted() {
  static WorldLocal<Event<int>> event;
  return *event;
}

void AudioManager::Awake() {
  // By reference, so the source is stored in the table entry itself, where playing and pitch
  // changes later find it.
  for (Sound& sound : sounds) {
    AudioSource* source = gameObject().AddComponent<AudioSource>();
    sound.audioSource = source;
    audioSources.push_back(source);
    source->SetClip(sound.audioClip);
    source->SetPitch(sound.pitch);
    source->SetLoop(sound.loop);
    source->SetVolume(sound.volume);
  }
  isMuteFlag = PlayerPrefs::GetInt(isMuteFlagKey, 0);
}

void AudioManager::OnEnable() {
  if (scoreSteps) scoreToken_ = scoreSteps->Subscribe([this] { Instance_ScoreMultipleOfFifty(); });
  if (DailyRewards* calendar = DailyRewards::instance())
    rewardToken_ = calendar->onClaimPrize.Subscribe([this](int day) { PlayRewardSound(day); });
}

void AudioManager::OnDisable() {
  if (scoreSteps) scoreSteps->Unsubscribe(scoreToken_);
  if (DailyRewards* calendar = DailyRewards::_instance->get()) calendar->onClaimPrize.Unsubscribe(rewardToken_);
}

void AudioManager::Start() {
  Play(ClipNames::Background);
  AudioMuted().Raise(isMuteFlag);
}

Sound* AudioManager::Find(ClipNames name) {
  for (Sound& sound : sounds)
    if (sound.clipName == name) return &sound;
  Log::Warning("Sound: " + std::string(ClipNameOf(name)) + " ,not found!");
  return nullptr;
}

void AudioManager::Play(ClipNames name) {
  Sound* sound = Find(name);
  // The lookup comes first, so a missing name is logged even while muted.
  if (!sound || isMuteFlag == 1) return;
  sound->audioSource->Play();
}

// Saves the flag, then pauses whatever is playing, effects included.
void AudioManager::Mute() {
  isMuteFlag = 1;
  PlayerPrefs::SetInt(isMuteFlagKey, 1);
  PauseActiveMusic();
}

// The flag must be cleared before the music is played, or Play would return early.
void AudioManager::UnMute() {
  isMuteFlag = 0;
  PlayerPrefs::SetInt(isMuteFlagKey, 0);
  Play(ClipNames::Background);
}

void AudioManager::PauseActiveMusic() {
  for (AudioSource* source : audioSources)
    if (source->isPlaying()) source->Pause();
}

void AudioManager::ResumePausedMusic() { Play(ClipNames::Background); }

// The limit is tested before the step is added, so the last step may pass it: 1.15 plus 0.1 gives
// 1.25, and further calls change nothing.
void AudioManager::IncreasePitch(float increaseFactor, ClipNames clipName) {
  Sound* sound = Find(clipName);
  if (!sound || isMuteFlag == 1) return;
  float pitch = sound->audioSource->pitch();
  // Compared in double precision: a float 1.2 widens to just above 1.2 and no longer rises.
  if (static_cast<double>(pitch) <= 1.2) sound->audioSource->SetPitch(pitch + increaseFactor);
}

void AudioManager::PlayRewardSound(int /*day*/) { Play(ClipNames::Diamond); }

void AudioManager::Instance_ScoreMultipleOfFifty() { IncreasePitch(0.001f, ClipNames::Background); }

}  // namespace sb
