#include "engine/collider_grid.h"

#include <algorithm>

namespace sb {

ColliderGrid::ColliderGrid() : slots_(kSlots) {
  // Room up front, so that the path reaching new cells mid-run files its tiles without allocating.
  for (auto& slot : slots_) slot.reserve(kSlotRoom);
}

int ColliderGrid::CellOf(float coordinate) {
  // Rounds down, as floor does, without a library call; the range check above keeps it in an int.
  float scaled = coordinate * (1.0f / kCellSize);
  int cell = static_cast<int>(scaled);
  return scaled < static_cast<float>(cell) ? cell - 1 : cell;
}

ColliderGrid::Cells ColliderGrid::CellsOf(const Bounds& b) {
  Cells cells;
  bool inRange = std::abs(b.min.x) < kMaxCoordinate && std::abs(b.max.x) < kMaxCoordinate &&
                 std::abs(b.min.z) < kMaxCoordinate && std::abs(b.max.z) < kMaxCoordinate;  // false for NaN too
  if (!inRange) {
    cells.everywhere = true;
    return cells;
  }
  cells.x0 = CellOf(b.min.x);
  cells.z0 = CellOf(b.min.z);
  cells.x1 = CellOf(b.max.x);
  cells.z1 = CellOf(b.max.z);
  cells.everywhere = cells.x1 - cells.x0 >= kMaxCellsAcross || cells.z1 - cells.z0 >= kMaxCellsAcross;
  return cells;
}

template <class Each>
void ColliderGrid::ForEachSlot(const Cells& cells, Each&& each) {
  if (cells.everywhere) {
    each(everywhere_);
    return;
  }
  // Two of its cells may share a slot; the slot is visited once.
  size_t seen[(kMaxCellsAcross + 1) * (kMaxCellsAcross + 1)];
  size_t count = 0;
  for (int x = cells.x0; x <= cells.x1; ++x)
    for (int z = cells.z0; z <= cells.z1; ++z) {
      size_t slot = SlotOf(x, z);
      if (std::find(seen, seen + count, slot) != seen + count) continue;
      seen[count++] = slot;
      each(slots_[slot]);
    }
}

ColliderGrid::Cells ColliderGrid::Insert(const Filed& entry) {
  Filed e = entry;
  e.cells = CellsOf(e.bounds);
  if (OneCell(e.cells)) {
    std::vector<Filed>& slot = slots_[SlotOf(e.cells.x0, e.cells.z0)];
    e.collider->gridPlace_ = slot.size();
    slot.push_back(e);
    return e.cells;
  }
  ForEachSlot(e.cells, [&e](std::vector<Filed>& slot) { slot.push_back(e); });
  return e.cells;
}

void ColliderGrid::TakeOut(std::vector<Filed>& slot, size_t at) {
  slot[at] = slot.back();
  slot.pop_back();
  // The entry moved into the gap keeps its place known, if it is one of one cell.
  if (at < slot.size() && OneCell(slot[at].cells)) slot[at].collider->gridPlace_ = at;
}

void ColliderGrid::Remove(Collider* c, const Cells& filedCells) {
  if (OneCell(filedCells)) {
    TakeOut(slots_[SlotOf(filedCells.x0, filedCells.z0)], c->gridPlace_);
    return;
  }
  ForEachSlot(filedCells, [c](std::vector<Filed>& slot) {
    auto at = std::find_if(slot.begin(), slot.end(), [c](const Filed& e) { return e.collider == c; });
    if (at != slot.end()) TakeOut(slot, static_cast<size_t>(at - slot.begin()));
  });
}

}  // namespace sb
