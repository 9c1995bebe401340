#pragma once
// The adverts of the scene: the components that drive both networks, the 30-diamond video buttons
// in the shop, the doubling offers on the game-over panel, and the templates the simulated
// networks draw their adverts and banner from.
#include "engine/scene.h"

namespace sb {

class PlayerData;
class UiManger;

void BuildAds(Scene& scene, UiManger* ui, PlayerData* playerData);

// A full-screen simulated advert: caption, countdown, Skip and Close.
Template AdScreenTemplate();
// The standard 320 x 50 banner strip at the bottom edge, in the layout's scale.
Template BannerTemplate();
// Canvas units of the 1080-wide layout per density-independent pixel of a phone 411 dp wide.
inline constexpr float kLayoutUnitsPerDp = 1080.0f / 411.0f;

}  // namespace sb
