#include "engine/silent_audio.h"

#include <cstdint>
#include <cstring>
#include <optional>
#include <sstream>

#include "engine/file_system.h"

namespace sb {

namespace {

// Seconds of sound in a WAV file's bytes: its data chunk's size over the byte rate in its format
// chunk; nothing when the bytes end before the data chunk's header.
std::optional<float> WavSeconds(const std::string& bytes) {
  std::istringstream in(bytes, std::ios::binary);
  char riff[12];
  if (!in.read(riff, 12) || std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0) return 0.0f;
  uint32_t byteRate = 0;
  char header[8];
  while (in.read(header, 8)) {
    uint32_t size;
    std::memcpy(&size, header + 4, 4);
    if (std::memcmp(header, "fmt ", 4) == 0) {
      char fmt[16];
      if (size < 16 || !in.read(fmt, 16)) return std::nullopt;
      std::memcpy(&byteRate, fmt + 8, 4);
      in.seekg(size - 16 + (size & 1), std::ios::cur);
    } else if (std::memcmp(header, "data", 4) == 0) {
      return byteRate ? static_cast<float>(size) / static_cast<float>(byteRate) : 0.0f;
    } else {
      in.seekg(size + (size & 1), std::ios::cur);
    }
  }
  return std::nullopt;
}

}  // namespace

float SilentAudio::WavLength(const std::string& path) {
  // Through the file layer: a replayer that opens no files reads its copy of the sounds. The
  // headers are nearly always in the first few kilobytes, and a game loads its sounds at every
  // scene load: the rest of the file is read only when they are not.
  constexpr size_t kHeaderBytes = 4096;
  std::optional<std::string> start = files::ReadStart(path, kHeaderBytes);
  if (!start) return 0;
  if (std::optional<float> seconds = WavSeconds(*start)) return *seconds;
  if (start->size() < kHeaderBytes) return 0;  // the whole file, and no data chunk
  std::optional<std::string> all = files::ReadAll(path);
  return all ? WavSeconds(*all).value_or(0.0f) : 0;
}

ClipId SilentAudio::LoadClip(const std::string& path) {
  auto it = clipIds_.find(path);
  if (it != clipIds_.end()) return it->second;
  // A file with no readable length still gets an id, with length 0, and later loads of the path
  // return that id without reading it again.
  clipLengths_.push_back(WavLength(path));
  ClipId id = static_cast<ClipId>(clipLengths_.size());
  clipIds_[path] = id;
  return id;
}

float SilentAudio::ClipLength(ClipId clip) const {
  return clip >= 1 && clip <= clipLengths_.size() ? clipLengths_[clip - 1] : 0;
}

VoiceId SilentAudio::CreateVoice() {
  // Freed slots are reused, so an id kept after DestroyVoice may come to name a newer voice.
  for (size_t i = 0; i < voices_.size(); ++i)
    if (!voices_[i].used) {
      voices_[i] = Voice{true};
      return static_cast<VoiceId>(i + 1);
    }
  voices_.push_back(Voice{true});
  return static_cast<VoiceId>(voices_.size());
}

SilentAudio::Voice* SilentAudio::Get(VoiceId id) {
  return id >= 1 && id <= voices_.size() && voices_[id - 1].used ? &voices_[id - 1] : nullptr;
}
const SilentAudio::Voice* SilentAudio::Get(VoiceId id) const {
  return id >= 1 && id <= voices_.size() && voices_[id - 1].used ? &voices_[id - 1] : nullptr;
}

void SilentAudio::DestroyVoice(VoiceId voice) {
  if (Voice* v = Get(voice)) *v = Voice{};
}
void SilentAudio::SetClip(VoiceId voice, ClipId clip) {
  if (Voice* v = Get(voice)) {
    v->clip = clip;
    v->playing = v->paused = false;
  }
}
void SilentAudio::SetVolume(VoiceId, float) {}
void SilentAudio::SetPitch(VoiceId voice, float pitch) {
  if (Voice* v = Get(voice)) v->pitch = pitch;
}
void SilentAudio::SetLoop(VoiceId voice, bool loop) {
  if (Voice* v = Get(voice)) {
    v->loop = loop;
    timedVoices_ = timedVoices_ || !loop;
  }
}
void SilentAudio::Play(VoiceId voice) {
  Voice* v = Get(voice);
  if (!v || !v->clip) return;
  if (!v->paused) v->position = 0;
  v->playing = true;
  v->paused = false;
  timedVoices_ = true;
}
void SilentAudio::Pause(VoiceId voice) {
  if (Voice* v = Get(voice); v && v->playing) {
    v->playing = false;
    v->paused = true;
  }
}
void SilentAudio::Stop(VoiceId voice) {
  if (Voice* v = Get(voice)) v->playing = v->paused = false;
}
bool SilentAudio::IsPlaying(VoiceId voice) const {
  const Voice* v = Get(voice);
  return v && v->playing;
}

void SilentAudio::Advance(float seconds) {
  if (!timedVoices_) return;
  timedVoices_ = false;
  for (Voice& v : voices_) {
    if (!v.used || !v.playing || v.loop) continue;
    v.position += seconds * v.pitch;
    if (v.position >= ClipLength(v.clip)) v.playing = false;
    timedVoices_ = timedVoices_ || v.playing;
  }
}

}  // namespace sb
