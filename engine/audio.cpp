/*
 * Routes sound sources to the audio backend installed in the current world, or to a silent one
 * when none is. A source keeps its own clip, volume, pitch and loop flag, and Voice() copies them
 * onto a voice made on first need. A voice id means something only to the backend that issued it,
 * so the source compares that backend with the current one before reusing the id.
 */
#include "engine/audio.h"

#include "engine/silent_audio.h"
#include "engine/world.h"

namespace sb {

namespace {
// One slot for both, so the frame's read of the backend is one lookup.
struct Backends {
  AudioBackend* installed = nullptr;
  SilentAudio silent;
};
Backends& TheBackends() {
  static WorldLocal<Backends> backends;
  return *backends;
}
}  // namespace

AudioBackend& Audio::Backend() {
  Backends& b = TheBackends();
  return b.installed ? *b.installed : b.silent;
}

void Audio::SetBackend(AudioBackend* backend) { TheBackends().installed = backend; }

AudioSource::~AudioSource() {
  // A replaced backend may already be gone, so its pointer is compared here but not followed.
  if (voice_ && backend_ == &Audio::Backend()) backend_->DestroyVoice(voice_);
}

VoiceId AudioSource::Voice() {
  if (!voice_ || backend_ != &Audio::Backend()) {
    backend_ = &Audio::Backend();
    voice_ = backend_->CreateVoice();
    backend_->SetVolume(voice_, volume_);
    backend_->SetPitch(voice_, pitch_);
    backend_->SetLoop(voice_, loop_);
    if (clip_) backend_->SetClip(voice_, backend_->LoadClip(clip_->path));
  }
  return voice_;
}

void AudioSource::SetClip(AudioClipPtr clip) {
  clip_ = std::move(clip);
  VoiceId v = Voice();
  backend_->SetClip(v, clip_ ? backend_->LoadClip(clip_->path) : 0);
}

void AudioSource::SetVolume(float v) {
  volume_ = v;
  Audio::Backend().SetVolume(Voice(), v);
}

void AudioSource::SetPitch(float p) {
  pitch_ = p;
  Audio::Backend().SetPitch(Voice(), p);
}

void AudioSource::SetLoop(bool l) {
  loop_ = l;
  Audio::Backend().SetLoop(Voice(), l);
}

void AudioSource::Play() {
  paused_ = false;
  Audio::Backend().Play(Voice());
}

void AudioSource::Pause() {
  if (!isPlaying()) return;
  paused_ = true;
  Audio::Backend().Pause(Voice());
}

void AudioSource::Stop() {
  paused_ = false;
  Audio::Backend().Stop(Voice());
}

void AudioSource::MoveToInstalledBackend() {
  if (!voice_ || backend_ == &Audio::Backend()) return;
  // Asked before DestroyVoice, while the old voice can still answer. The old backend must
  // therefore outlive this call.
  bool music = loop_ && backend_->IsPlaying(voice_);
  backend_->DestroyVoice(voice_);
  voice_ = 0;
  VoiceId v = Voice();
  if (music) backend_->Play(v);
}

bool AudioSource::isPlaying() const {
  return voice_ && backend_ == &Audio::Backend() && backend_->IsPlaying(voice_);
}

}  // namespace sb
