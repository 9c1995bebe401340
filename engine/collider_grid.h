#pragma once
// Colliders filed by where they stand on the ground plane, so that what is near a point or a box
// is found without looking at everything. Cells are hashed into a fixed table: two far cells may
// share a slot, which only adds candidates (callers test each one exactly), and the table never
// grows as the path winds on.
#include <cstdint>
#include <vector>

#include "engine/collider.h"

namespace sb {

class ColliderGrid {
 public:
  ColliderGrid();

  void Insert(Collider* c, const Bounds& bounds);
  void Remove(Collider* c);
  // Every filed collider whose cells meet those of the box on the ground plane, each once, in no
  // particular order (a superset of those that overlap it).
  void Query(const Bounds& area, std::vector<Collider*>& out);

 private:
  static constexpr float kCellSize = 4.0f;
  static constexpr int kSlots = 1024;  // a power of two
  static constexpr int kMaxCellsAcross = 8;
  static constexpr float kMaxCoordinate = 1e8f;

  static Collider::Cells CellsOf(const Bounds& b);
  static size_t SlotOf(int x, int z);
  void Collect(const std::vector<Collider*>& from, std::vector<Collider*>& out);

  std::vector<std::vector<Collider*>> slots_;
  std::vector<Collider*> everywhere_;  // too large to file by cell
  uint64_t query_ = 0;
};

}  // namespace sb
