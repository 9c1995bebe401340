/*
 * An axis-aligned box held as two corners, with overlap, containment and union tests that count
 * the faces as part of the box.
 */
#pragma once
// An axis-aligned box in the world: what a collider occupies, and what the broad phase files.
#include <algorithm>
#include <cmath>

#include "engine/math.h"

namespace sb {

struct Bounds {
  Vec3 min, max;
  bool Overlaps(const Bounds& o) const {
    // Touching is enough: spans 0..1 and 1..2 overlap. A NaN on either side makes the test false.
    return min.x <= o.max.x && max.x >= o.min.x && min.y <= o.max.y && max.y >= o.min.y && min.z <= o.max.z &&
           max.z >= o.min.z;
  }
  bool Encloses(const Bounds& o) const {
    // Equal boxes enclose each other.
    return min.x <= o.min.x && min.y <= o.min.y && min.z <= o.min.z && o.max.x <= max.x && o.max.y <= max.y &&
           o.max.z <= max.z;
  }
  bool Contains(Vec3 p) const {
    return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y && p.z >= min.z && p.z <= max.z;
  }
  Vec3 Closest(Vec3 p) const {
    // A point inside comes back unchanged. std::clamp requires min to be no greater than max on
    // each axis.
    return {std::clamp(p.x, min.x, max.x), std::clamp(p.y, min.y, max.y), std::clamp(p.z, min.z, max.z)};
  }
  bool IsFinite() const {
    return std::isfinite(min.x) && std::isfinite(min.y) && std::isfinite(min.z) && std::isfinite(max.x) &&
           std::isfinite(max.y) && std::isfinite(max.z);
  }
  // The smallest box holding both.
  Bounds With(const Bounds& o) const {
    return {{std::min(min.x, o.min.x), std::min(min.y, o.min.y), std::min(min.z, o.min.z)},
            {std::max(max.x, o.max.x), std::max(max.y, o.max.y), std::max(max.z, o.max.z)}};
  }
};

}  // namespace sb
