#pragma once
// The engagement services of the scene: analytics, the leaderboard with its button and screen,
// the reminder, screenshot sharing, and the daily reward calendar with its window, which lives
// on an object of its own that survives reloads.
#include "engine/scene.h"
#include "engine/transform.h"

namespace sb {

class UiManger;

void BuildServices(Scene& s, Transform* canvas, UiManger* ui);
// One day cell of the daily reward window.
Template DailyRewardCellTemplate();

}  // namespace sb
