#pragma once
// The shop panel: a grid that ShopManager fills with one entry per ball, cheapest first, and a
// close button; the main menu's shop button opens it.
#include "engine/scene.h"
#include "engine/transform.h"

namespace sb {

class UiManger;

void BuildShop(Scene& s, Transform* canvas, UiManger* ui);
// One entry: the backing image (its alpha marks ownership), the ball picture with its Ball
// component, the price and the click target.
Template ShopEntryTemplate();

}  // namespace sb
