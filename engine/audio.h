#pragma once
// Sound assets and sources. Sources talk to the backend the program installs: the silent one
// headless, the device in the window.
#include <memory>
#include <string>

#include "engine/audio_backend.h"
#include "engine/component.h"

namespace sb {

// A sound asset: a WAV file, loaded by the backend on first use.
struct AudioClip {
  std::string name;
  std::string path;
};
using AudioClipPtr = std::shared_ptr<AudioClip>;

class Audio {
 public:
  static AudioBackend& Backend();
  // The backend stays owned by the caller; null restores the silent one.
  static void SetBackend(AudioBackend* backend);
};

class AudioSource : public Component {
 public:
  ~AudioSource() override;

  void SetClip(AudioClipPtr clip);
  const AudioClipPtr& clip() const { return clip_; }
  void SetVolume(float v);
  float volume() const { return volume_; }
  void SetPitch(float p);
  float pitch() const { return pitch_; }
  void SetLoop(bool l);
  bool loop() const { return loop_; }

  void Play();
  void Pause();
  void Stop();
  bool isPlaying() const;
  bool isPaused() const { return paused_; }
  // Takes the voice to the backend installed since it was made (the page makes its sound after its
  // first frame): a looping clip that was playing goes on playing there; a one-shot is not replayed.
  void MoveToInstalledBackend();

 private:
  VoiceId Voice();
  AudioClipPtr clip_;
  float volume_ = 1, pitch_ = 1;
  bool loop_ = false, paused_ = false;
  VoiceId voice_ = 0;
  AudioBackend* backend_ = nullptr;
};

}  // namespace sb
