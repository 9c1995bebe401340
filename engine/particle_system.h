#pragma once
// A one-shot burst of particles. It plays from its first wake when playOnAwake is set and
// stops on its own after its duration.
#include "engine/component.h"
#include "engine/math.h"

namespace sb {

class ParticleSystem : public Component {
 public:
  float duration = 0.8f;
  bool playOnAwake = true;
  int count = 14;
  float startSpeed = 6;
  float startSize = 0.5f;
  Color startColor = Color::White();
  uint32_t seed = 1;

  void Play();
  void Stop();
  bool isPlaying() const { return playing_; }
  float elapsed() const { return elapsed_; }

 protected:
  void Awake() override;
  void Update() override;

 private:
  bool playing_ = false;
  float elapsed_ = 0;
};

}  // namespace sb
