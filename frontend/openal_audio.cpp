/*
 * Plays clips through OpenAL sources, or keeps time for them without sound. LoadClip turns a file
 * into a numbered clip, SetClip ties it to a voice, and Play, Pause and Stop change the voice's
 * own state along with its source, if it has one. Advance, called as game time passes, moves
 * silent voices forward and notices sources that have finished. Source 0 marks a silent voice,
 * which happens without a device or when sources run out, so both kinds can exist side by side.
 */
#include "frontend/openal_audio.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/log.h"
#include "frontend/wav_reader.h"
#include "engine/device.h"

namespace sb {
namespace {

constexpr float kMinPitch = 0.01f;  // OpenAL refuses a pitch of zero or below

// The sound libraries print pages of their own messages when there is no sound card (ALSA's
// configuration errors, OpenAL's backend errors); our log says it in one line instead. Their
// output stays hidden while the device opens, unless ALSOFT_LOGLEVEL asks for it.
class QuietStderr {
 public:
  QuietStderr() {
    // Leaving here keeps saved_ at -1 and setEnv_ false, so the destructor changes nothing.
    if (std::getenv("ALSOFT_LOGLEVEL")) return;
    ::setenv("ALSOFT_LOGLEVEL", "0", 1);
    setEnv_ = true;
    // Text already buffered must reach the real stderr before the descriptor is switched.
    std::fflush(stderr);
    saved_ = ::dup(STDERR_FILENO);
    int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    // On any failure stderr is put back at once; Restore does nothing if the dup itself failed.
    if (saved_ < 0 || null < 0 || ::dup2(null, STDERR_FILENO) < 0) Restore();
    if (null >= 0) ::close(null);
  }
  ~QuietStderr() {
    if (setEnv_) ::unsetenv("ALSOFT_LOGLEVEL");
    Restore();
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  void Restore() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
    // Marks the restore as done, so the destructor's call after an early one is harmless.
    saved_ = -1;
  }
  int saved_ = -1;
  bool setEnv_ = false;
};

ALCdevice* AsDevice(void* p) { return static_cast<ALCdevice*>(p); }
ALCcontext* AsContext(void* p) { return static_cast<ALCcontext*>(p); }

}  // namespace

OpenAlAudio::OpenAlAudio(Device device) {
  if (device == Device::Default) OpenDevice();
}

OpenAlAudio::~OpenAlAudio() { CloseDevice(); }

void OpenAlAudio::OpenDevice() {
  ALCdevice* device = nullptr;
  {
    // The inner scope gives stderr back before the outcome is logged.
    QuietStderr quiet;
    device = alcOpenDevice(nullptr);
  }
  if (!device) {
    Log::Warning("No sound device: the game runs silent");
    return;
  }
  ALCcontext* context = alcCreateContext(device, nullptr);
  if (!context || alcMakeContextCurrent(context) != ALC_TRUE) {
    Log::Warning("The sound device would not start: the game runs silent");
    if (context) alcDestroyContext(context);
    alcCloseDevice(device);
    return;
  }
  // Both are stored only once the context is current, so a non-null context_ means the device is
  // usable too.
  device_ = device;
  context_ = context;
}

void OpenAlAudio::CloseDevice() {
  if (!context_) return;
  // Sources go before buffers, because OpenAL refuses to delete a buffer still attached to a
  // source. The context must likewise be released before it is destroyed, and the device closed
  // last.
  for (auto& [id, voice] : voices_)
    if (voice.source) alDeleteSources(1, &voice.source);
  for (Clip& clip : clips_)
    if (clip.buffer) alDeleteBuffers(1, &clip.buffer);
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(AsContext(context_));
  alcCloseDevice(AsDevice(device_));
  context_ = device_ = nullptr;
}

// Null for an unknown or destroyed id, which turns the setters and playback calls into no-ops.
OpenAlAudio::Voice* OpenAlAudio::Find(VoiceId voice) {
  auto it = voices_.find(voice);
  return it == voices_.end() ? nullptr : &it->second;
}

const OpenAlAudio::Voice* OpenAlAudio::Find(VoiceId voice) const {
  auto it = voices_.find(voice);
  return it == voices_.end() ? nullptr : &it->second;
}

unsigned OpenAlAudio::MakeBuffer(const WavData& wav, const std::string& path) {
  // Clears any older error, so the check below reports only on making and filling this buffer.
  alGetError();
  ALuint buffer = 0;
  alGenBuffers(1, &buffer);
  const ALenum format = wav.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
  alBufferData(buffer, format, wav.samples.data(), static_cast<ALsizei>(wav.samples.size() * sizeof(int16_t)),
               wav.sampleRate);
  if (alGetError() != AL_NO_ERROR) {
    Log::Error("The sound device refused the sound " + path);
    alDeleteBuffers(1, &buffer);
    return 0;
  }
  return buffer;
}

// A path already loaded returns its existing id. Ids are index + 1, so the first clip is 1 and 0
// stands for failure; a failed path is not remembered and is read again next time. Without a
// device only the path and length are kept.
ClipId OpenAlAudio::LoadClip(const std::string& path) {
  for (size_t i = 0; i < clips_.size(); ++i)
    if (clips_[i].path == path) return static_cast<ClipId>(i + 1);
  std::optional<WavData> wav = WavReader::Load(path);
  if (!wav) return 0;
  Clip clip{path, 0, wav->Seconds()};
  if (context_) {
    clip.buffer = MakeBuffer(*wav, path);
    if (!clip.buffer) return 0;
  }
  clips_.push_back(clip);
  return static_cast<ClipId>(clips_.size());
}

float OpenAlAudio::ClipLength(ClipId clip) const {
  // Id 0 and ids past the end have length 0.
  return clip >= 1 && clip <= clips_.size() ? clips_[clip - 1].length : 0;
}

VoiceId OpenAlAudio::CreateVoice() {
  Voice voice;
  if (context_) {
    alGetError();
    alGenSources(1, &voice.source);
    // Out of sources: the voice still keeps time, it just makes no sound.
    if (alGetError() != AL_NO_ERROR) {
      Log::Warning("No sound source left: a voice will be silent");
      voice.source = 0;
    }
  }
  // Ids count up instead of being reused, so an old id does not reach a newer voice.
  VoiceId id = nextVoice_++;
  voices_.emplace(id, voice);
  return id;
}

void OpenAlAudio::DestroyVoice(VoiceId voice) {
  auto it = voices_.find(voice);
  if (it == voices_.end()) return;
  if (it->second.source) {
    alSourceStop(it->second.source);
    alDeleteSources(1, &it->second.source);
  }
  voices_.erase(it);
}

void OpenAlAudio::SetClip(VoiceId voice, ClipId clip) {
  Voice* v = Find(voice);
  if (!v) return;
  // An unknown or empty clip becomes 0, which Play ignores. A playing voice thus has a length
  // above zero, as the fmod in Advance requires.
  v->clip = ClipLength(clip) > 0 ? clip : 0;
  v->state = State::Stopped;
  v->position = 0;
  if (v->source) {
    // A source must be stopped before its buffer changes.
    alSourceStop(v->source);
    alSourcei(v->source, AL_BUFFER, v->clip ? static_cast<ALint>(clips_[v->clip - 1].buffer) : 0);
  }
}

void OpenAlAudio::SetVolume(VoiceId voice, float volume) {
  Voice* v = Find(voice);
  // OpenAL rejects a negative gain. The volume is not stored, as a silent voice has no use for it.
  if (v && v->source) alSourcef(v->source, AL_GAIN, std::max(volume, 0.0f));
}

void OpenAlAudio::SetPitch(VoiceId voice, float pitch) {
  Voice* v = Find(voice);
  if (!v) return;
  // Kept on the voice as well, since Advance scales a silent voice's time by it.
  v->pitch = std::max(pitch, kMinPitch);
  if (v->source) alSourcef(v->source, AL_PITCH, v->pitch);
}

void OpenAlAudio::SetLoop(VoiceId voice, bool loop) {
  Voice* v = Find(voice);
  if (!v) return;
  v->loop = loop;
  if (v->source) alSourcei(v->source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
}

void OpenAlAudio::Play(VoiceId voice) {
  Voice* v = Find(voice);
  if (!v || !v->clip) return;
  // Only a paused voice continues from its position; a playing or stopped one starts over.
  if (v->state != State::Paused) v->position = 0;
  v->state = State::Playing;
  // OpenAL resumes a paused source and restarts a playing or stopped one, as Play means.
  if (v->source) alSourcePlay(v->source);
}

void OpenAlAudio::Pause(VoiceId voice) {
  Voice* v = Find(voice);
  if (!v || v->state != State::Playing) return;
  v->state = State::Paused;
  if (v->source) alSourcePause(v->source);
}

void OpenAlAudio::Stop(VoiceId voice) {
  Voice* v = Find(voice);
  if (!v) return;
  v->state = State::Stopped;
  v->position = 0;
  if (v->source) alSourceStop(v->source);
}

bool OpenAlAudio::IsPlaying(VoiceId voice) const {
  const Voice* v = Find(voice);
  if (!v || v->state != State::Playing) return false;
  // A silent voice has only its own state; with a source, OpenAL is asked, so a clip that ended
  // since the last Advance already counts as not playing.
  if (!v->source) return true;
  ALint state = AL_STOPPED;
  alGetSourcei(v->source, AL_SOURCE_STATE, &state);
  return state == AL_PLAYING;
}

void OpenAlAudio::Advance(float seconds) {
  for (auto& [id, v] : voices_) {
    if (v.state != State::Playing) continue;
    if (v.source) {
      // The device keeps the time; only notice a clip that has run out.
      ALint state = AL_PLAYING;
      alGetSourcei(v.source, AL_SOURCE_STATE, &state);
      // Only a stopped source ends the voice: one paused by SetSuspended keeps its Playing state
      // and can go on later.
      if (state == AL_STOPPED) v.state = State::Stopped;
      continue;
    }
    const float length = ClipLength(v.clip);
    // Half a second at pitch 1.5 moves 0.75 seconds into the clip; negative time counts as none.
    v.position += std::max(seconds, 0.0f) * v.pitch;
    if (v.position < length) continue;
    if (v.loop) {
      // The overshoot carries into the next round: 2.3 in a clip of 2 seconds goes on at 0.3, even
      // after several rounds in one step.
      v.position = std::fmod(v.position, length);
    } else {
      v.state = State::Stopped;
      v.position = 0;
    }
  }
}

void OpenAlAudio::SetSuspended(bool suspended) {
  // A repeated call must not get through: playing a source that already sounds would restart it.
  if (suspended == suspended_) return;
  suspended_ = suspended;
  // Voice states stay as the game set them; only the device's sources wait.
  for (auto& [id, v] : voices_) {
    // Voices the game paused or stopped are left alone, so coming back does not start them.
    if (v.state != State::Playing || !v.source) continue;
    if (suspended)
      alSourcePause(v.source);
    else
      alSourcePlay(v.source);
  }
}

}  // namespace sb
