#pragma once
// A block of ground-plane cells of the collider grid: what a collider is filed under, kept with the
// collider so it is taken out without working its cells out again.

namespace sb {

struct GridCells {
  int x0 = 0, z0 = 0, x1 = -1, z1 = -1;
  bool everywhere = false;  // too large (or too far out) to file by cell
  bool Has(int x, int z) const { return x >= x0 && x <= x1 && z >= z0 && z <= z1; }
  bool operator==(const GridCells&) const = default;
};

}  // namespace sb
