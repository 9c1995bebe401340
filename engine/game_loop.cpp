#include "engine/game_loop.h"

#include "engine/audio.h"
#include "engine/main_thread_queue.h"
#include "engine/time.h"

namespace sb {

void GameLoop::Frame(float dt, const InputFrame& input, const std::function<void()>& draw) {
  Time::BeginFrame(dt);
  // Under a held game (a full-screen advert) only the interface hears the pointer; a quit is
  // heard all the same.
  InputFrame heard = input;
  if (Time::GameHeld()) heard = InputFrame{.quit = input.quit};
  Input::SetFrame(heard);
  events_.Process(scene_, input);
  scene_.RunStarts();
  scene_.RunPhysics(Time::DeltaTime());
  scene_.RunUpdates();
  scene_.RunRoutinesAndTweens(Time::Clock(), Time::DeltaTime());
  MainThreadQueue::Drain();
  Audio::Backend().Advance(Time::DeltaTime());
  if (draw) draw();
  scene_.RunEndOfFrame(Time::Clock());
  scene_.EndFrame();
}

void GameLoop::SetPaused(bool paused) {
  // Repeating the current state broadcasts nothing.
  if (paused == paused_) return;
  paused_ = paused;
  scene_.BroadcastApplicationPause(paused);
}

}  // namespace sb
