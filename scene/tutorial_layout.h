#pragma once
// The first-run tutorial: its look-ahead object riding on the ball, its message label and the
// pointer shown while a prompt waits for a tap.
#include "engine/game_object.h"
#include "engine/scene.h"
#include "engine/transform.h"

namespace sb {

// The look-ahead object, a child of the ball so it travels with it.
void BuildTutorial(Scene& s, GameObject& ball);
// The message label and the pointer; the pointer becomes the tutorial's prompt object.
void BuildTutorialUi(Scene& s, Transform* canvas);

}  // namespace sb
