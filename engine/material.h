#pragma once
// A material is shared: every renderer that holds the same one changes colour with it.
#include <memory>

#include "engine/math.h"

namespace sb {

struct Material {
  Color color = Color::White();
};

using MaterialPtr = std::shared_ptr<Material>;

inline MaterialPtr MakeMaterial(Color c) { return std::make_shared<Material>(Material{c}); }

}  // namespace sb
