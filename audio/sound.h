#pragma once
// One entry of the sound table: what to play under a name, and how.
#include "audio/clip_names.h"
#include "engine/audio.h"

namespace sb {

struct Sound {
  ClipNames clipName = ClipNames::Diamond;
  AudioClipPtr audioClip;
  float volume = 0;
  float pitch = 0;
  AudioSource* audioSource = nullptr;  // made on wake, one voice per entry
  bool loop = false;
};

}  // namespace sb
