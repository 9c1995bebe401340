#pragma once
// What an audio source needs from a sound device. The headless build uses the silent backend;
// the window front end plugs in a real one. Handles are small integers; 0 means none.
#include <cstdint>
#include <string>

namespace sb {

using ClipId = uint32_t;
using VoiceId = uint32_t;

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  // Loads a clip (a WAV file) once; the same path gives the same id. 0 when it cannot be read.
  virtual ClipId LoadClip(const std::string& path) = 0;
  virtual float ClipLength(ClipId clip) const = 0;
  virtual VoiceId CreateVoice() = 0;
  virtual void DestroyVoice(VoiceId voice) = 0;
  virtual void SetClip(VoiceId voice, ClipId clip) = 0;
  virtual void SetVolume(VoiceId voice, float volume) = 0;
  virtual void SetPitch(VoiceId voice, float pitch) = 0;
  virtual void SetLoop(VoiceId voice, bool loop) = 0;
  // Play starts the clip from the beginning unless the voice is paused, in which case it resumes.
  virtual void Play(VoiceId voice) = 0;
  virtual void Pause(VoiceId voice) = 0;
  virtual void Stop(VoiceId voice) = 0;
  virtual bool IsPlaying(VoiceId voice) const = 0;
  // Called once a frame with the frame's game time, so a silent backend can end clips on time.
  virtual void Advance(float seconds) = 0;
};

}  // namespace sb
