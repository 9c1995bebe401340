#pragma once
// An audio backend that plays nothing but keeps time: a clip "plays" for its length (read
// from the WAV header) and looping voices play until paused or stopped.
#include <map>
#include <string>
#include <vector>

#include "engine/audio_backend.h"

namespace sb {

class SilentAudio : public AudioBackend {
 public:
  ClipId LoadClip(const std::string& path) override;
  float ClipLength(ClipId clip) const override;
  VoiceId CreateVoice() override;
  void DestroyVoice(VoiceId voice) override;
  void SetClip(VoiceId voice, ClipId clip) override;
  void SetVolume(VoiceId voice, float volume) override;
  void SetPitch(VoiceId voice, float pitch) override;
  void SetLoop(VoiceId voice, bool loop) override;
  void Play(VoiceId voice) override;
  void Pause(VoiceId voice) override;
  void Stop(VoiceId voice) override;
  bool IsPlaying(VoiceId voice) const override;
  void Advance(float seconds) override;

  // Reads the length of a WAV file from its header; 0 when it is not one.
  static float WavLength(const std::string& path);

 private:
  struct Voice {
    bool used = false;
    ClipId clip = 0;
    float pitch = 1;
    bool loop = false, playing = false, paused = false;
    float position = 0;
  };
  Voice* Get(VoiceId id);
  const Voice* Get(VoiceId id) const;

  std::map<std::string, ClipId> clipIds_;
  std::vector<float> clipLengths_;
  std::vector<Voice> voices_;
  // Whether some voice may be playing a clip to its end: set as one starts or stops looping,
  // found again by each step, so a frame with only music (or nothing) playing walks no voice.
  bool timedVoices_ = false;
};

}  // namespace sb
