#pragma once
// A bare scene for a simulated advert network: each step ticks the network with the frame time,
// as the session does, then runs the frame. An advert still up at the end lets go of the game.
#include <functional>

#include "engine/time.h"
#include "tests/engine/log_capture.h"
#include "tests/engine/scene_fixture.h"
#include "engine/scene.h"

namespace sb::test {

class NetworkFixture : public SceneFixture {
 protected:
  void TearDown() override {
    scene.Close();
    Time::SetGameHeld(false);
  }
  void Step() {
    if (tick) tick(dt);
    Frame();
  }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) Step();
  }

  LogCapture log;
  std::function<void(float)> tick;
};

}  // namespace sb::test
