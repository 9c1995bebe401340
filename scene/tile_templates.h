#pragma once
// Templates of the two pooled tiles, the starting platform and the break effects.
#include "engine/game_object.h"
#include "engine/material.h"
#include "engine/math.h"
#include "engine/scene.h"

namespace sb::templates {

// A tile: the block "Tile" with its two attach points, the three diamonds (hidden), their shadow,
// the pickup text, a trigger volume tagged "Tile", a kinematic body and its behaviour.
Template Tile(const char* cloneName, MaterialPtr tileMaterial);
// The starting platform, which is also the first tile the path is attached to.
GameObject* StartPlatform(Scene& s, MaterialPtr tileMaterial);
// A burst of particles in a diamond's colour that removes itself when done.
Template DiamondBreak(Color color);

Color DiamondColor();
Color SpeedUpColor();
Color SlowDownColor();

}  // namespace sb::templates
