#pragma once
// A block of ground-plane cells of the proxy grid: what a proxy is filed under, kept with the proxy
// so it is taken out without working its cells out again.
#include <algorithm>

namespace sb {

struct GridCells {
  int x0 = 0, z0 = 0, x1 = -1, z1 = -1;
  bool everywhere = false;  // too large (or too far out) to file by cell
  bool Has(int x, int z) const { return x >= x0 && x <= x1 && z >= z0 && z <= z1; }
  bool Empty() const { return x1 < x0; }
  // The block spanning both.
  GridCells Spanning(const GridCells& o) const {
    if (Empty()) return o;
    return {std::min(x0, o.x0), std::min(z0, o.z0), std::max(x1, o.x1), std::max(z1, o.z1), false};
  }
  bool operator==(const GridCells&) const = default;
};

}  // namespace sb
