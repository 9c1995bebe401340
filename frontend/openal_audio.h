#pragma once
// The sound device behind sb::AudioBackend, through OpenAL. With no device (as on CI) it warns once
// and keeps time itself: a voice plays for its clip's length of game time, told by Advance.
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio_backend.h"
#include "engine/device.h"

namespace sb {

struct WavData;

class OpenAlAudio : public AudioBackend {
 public:
  enum class Device { Default, None };

  // Device::None never touches the sound system: the silent behaviour, on purpose.
  explicit OpenAlAudio(Device device = Device::Default);
  ~OpenAlAudio() override;
  OpenAlAudio(const OpenAlAudio&) = delete;
  OpenAlAudio& operator=(const OpenAlAudio&) = delete;

  bool HasDevice() const { return context_ != nullptr; }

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
  // Holds every sounding voice where it is (the player is away) and lets them go on again.
  void SetSuspended(bool suspended);

 private:
  enum class State { Stopped, Playing, Paused };
  struct Clip {
    std::string path;
    unsigned buffer = 0;
    float length = 0;
  };
  // The state is kept for every voice; with a device the source also plays and has the last word.
  struct Voice {
    unsigned source = 0;
    ClipId clip = 0;
    float pitch = 1;
    bool loop = false;
    State state = State::Stopped;
    float position = 0;  // seconds into the clip, when silent
  };

  void OpenDevice();
  void CloseDevice();
  Voice* Find(VoiceId voice);
  const Voice* Find(VoiceId voice) const;
  unsigned MakeBuffer(const WavData& wav, const std::string& path);

  void* device_ = nullptr;   // ALCdevice
  void* context_ = nullptr;  // ALCcontext
  std::vector<Clip> clips_;  // ClipId n is clips_[n - 1]
  std::unordered_map<VoiceId, Voice> voices_;
  bool suspended_ = false;
  VoiceId nextVoice_ = 1;
};

}  // namespace sb
