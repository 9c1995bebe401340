#pragma once
// The colours the shop, settings and tutorial screens share with the menus.
#include "engine/math.h"

namespace sb::palette {

inline constexpr Color kInk = Color::FromBytes(70, 70, 80, 255);
inline constexpr Color kWhite = Color::White();
inline constexpr Color kAccent = Color::FromBytes(61, 155, 203, 255);
inline constexpr Color kWarm = Color::FromBytes(240, 120, 90, 255);
inline constexpr Color kShade = Color::FromBytes(20, 24, 32, 150);

}  // namespace sb::palette
