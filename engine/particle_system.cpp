/*
 * Play restarts the clock, and Update adds frame time while playing until duration is reached,
 * then clears the flag.
 */
#include "engine/particle_system.h"

#include "engine/time.h"

namespace sb {

void ParticleSystem::Awake() {
  if (playOnAwake) Play();
}

void ParticleSystem::Play() {
  playing_ = true;
  elapsed_ = 0;
}

void ParticleSystem::Stop() { playing_ = false; }

void ParticleSystem::Update() {
  if (!playing_) return;
  elapsed_ += Time::DeltaTime();
  if (elapsed_ >= duration) playing_ = false;
}

}  // namespace sb
