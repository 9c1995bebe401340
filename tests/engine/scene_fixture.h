#pragma once
// A fresh scene and game loop per test, in the test's own World (a clean clock, input and screen).
#include <gtest/gtest.h>

#include <functional>

#include "engine/game_loop.h"
#include "engine/input.h"
#include "engine/scene.h"
#include "engine/screen.h"
#include "engine/time.h"

namespace sb::test {

class SceneFixture : public testing::Test {
 protected:
  // Before the derived fixture's members go: the scene's last hooks may still write to them.
  void TearDown() override { scene.Close(); }

  // One frame; the draw callback (if any) runs between the routine step and end-of-frame routines.
  void Frame(const InputFrame& input = {}) { loop.Frame(dt, input, draw); }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) Frame();
  }

  float dt = 0.1f;
  std::function<void()> draw;
  Scene scene;
  GameLoop loop{scene};
};

}  // namespace sb::test
