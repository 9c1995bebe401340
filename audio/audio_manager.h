#pragma once
// Owns every sound: one source per table entry, the music, the persistent mute flag and the
// pitch that rises a little every fifty points.
#include <string_view>
#include <vector>

#include "audio/sound.h"
#include "engine/audio.h"
#include "engine/component.h"
#include "engine/event.h"

namespace sb {

class AudioManager : public Component {
 public:
  static Event<int>& AudioMuted();

  std::vector<Sound> sounds;
  std::vector<AudioSource*> audioSources;
  int isMuteFlag = 0;
  // Raised at every fifty points: the music rises a little each time. The scene wires it, so the
  // music hears the score without knowing who keeps it.
  Event<>* scoreSteps = nullptr;
  static constexpr std::string_view isMuteFlagKey = "isMuteFlag";

  void Play(ClipNames name);
  void Mute();
  void UnMute();
  void PauseActiveMusic();
  void ResumePausedMusic();
  void IncreasePitch(float increaseFactor, ClipNames clipName);
  void PlayRewardSound(int day);
  void Instance_ScoreMultipleOfFifty();

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;

 private:
  // The first entry of that name, or null after logging the missing name.
  Sound* Find(ClipNames name);
  EventToken scoreToken_, rewardToken_;
};

}  // namespace sb
