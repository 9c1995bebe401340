#pragma once
// The settings panel (mute, unmute, how to play) opened from a button in the main menu's top-left
// corner, and the how-to-play panel its tutorial button shows.
#include "engine/scene.h"
#include "engine/transform.h"

namespace sb {

class UiManger;

void BuildSettings(Scene& s, Transform* canvas, UiManger* ui);

}  // namespace sb
