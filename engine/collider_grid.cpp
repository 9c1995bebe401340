#include "engine/collider_grid.h"

#include <algorithm>
#include <cmath>

namespace sb {

ColliderGrid::ColliderGrid() : slots_(kSlots) {}

Collider::Cells ColliderGrid::CellsOf(const Bounds& b) {
  Collider::Cells cells;
  bool inRange = std::abs(b.min.x) < kMaxCoordinate && std::abs(b.max.x) < kMaxCoordinate &&
                 std::abs(b.min.z) < kMaxCoordinate && std::abs(b.max.z) < kMaxCoordinate;  // false for NaN too
  if (!inRange) {
    cells.everywhere = true;
    return cells;
  }
  cells.x0 = static_cast<int>(std::floor(b.min.x / kCellSize));
  cells.z0 = static_cast<int>(std::floor(b.min.z / kCellSize));
  cells.x1 = static_cast<int>(std::floor(b.max.x / kCellSize));
  cells.z1 = static_cast<int>(std::floor(b.max.z / kCellSize));
  cells.everywhere = cells.x1 - cells.x0 >= kMaxCellsAcross || cells.z1 - cells.z0 >= kMaxCellsAcross;
  return cells;
}

size_t ColliderGrid::SlotOf(int x, int z) {
  uint32_t h = static_cast<uint32_t>(x) * 0x9E3779B1u ^ static_cast<uint32_t>(z) * 0x85EBCA77u;
  return (h ^ (h >> 15)) & (kSlots - 1);
}

void ColliderGrid::Insert(Collider* c, const Bounds& bounds) {
  c->cells_ = CellsOf(bounds);
  if (c->cells_.everywhere) {
    everywhere_.push_back(c);
    return;
  }
  for (int x = c->cells_.x0; x <= c->cells_.x1; ++x)
    for (int z = c->cells_.z0; z <= c->cells_.z1; ++z) {
      std::vector<Collider*>& slot = slots_[SlotOf(x, z)];
      // Two of its cells may share a slot; it is filed there once.
      if (std::find(slot.begin(), slot.end(), c) == slot.end()) slot.push_back(c);
    }
}

void ColliderGrid::Remove(Collider* c) {
  auto take = [c](std::vector<Collider*>& list) {
    auto at = std::find(list.begin(), list.end(), c);
    if (at == list.end()) return;
    *at = list.back();
    list.pop_back();
  };
  if (c->cells_.everywhere) {
    take(everywhere_);
    return;
  }
  for (int x = c->cells_.x0; x <= c->cells_.x1; ++x)
    for (int z = c->cells_.z0; z <= c->cells_.z1; ++z) take(slots_[SlotOf(x, z)]);
}

void ColliderGrid::Collect(const std::vector<Collider*>& from, std::vector<Collider*>& out) {
  for (Collider* c : from)
    if (c->seen_ != query_) {
      c->seen_ = query_;
      out.push_back(c);
    }
}

void ColliderGrid::Query(const Bounds& area, std::vector<Collider*>& out) {
  ++query_;  // never 0, which is what a collider starts with
  Collect(everywhere_, out);
  Collider::Cells cells = CellsOf(area);
  if (cells.everywhere) {
    for (const auto& slot : slots_) Collect(slot, out);
    return;
  }
  for (int x = cells.x0; x <= cells.x1; ++x)
    for (int z = cells.z0; z <= cells.z1; ++z) Collect(slots_[SlotOf(x, z)], out);
}

}  // namespace sb
