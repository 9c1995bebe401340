/*
 * Files proxies in hashed slots by ground cell, takes them out again, and bounds how far a ray
 * need be followed. Remove must be given the cells Insert returned, since they lead back to the
 * same slots. The range in filed_ grows with Insert and is worked out again by ExitOfFiled after a
 * Remove.
 */
#include "engine/proxy_grid.h"

#include <limits>

namespace sb {

ProxyGrid::ProxyGrid() : slots_(kSlots) {
  // Room up front, so that the path reaching new cells mid-run files its tiles without allocating.
  for (auto& slot : slots_) slot.reserve(kSlotRoom);
}

template <class Each>
void ProxyGrid::ForEachSlot(const Cells& cells, Each&& each) {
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
      // A second visit would make Insert file the entry twice in that slot, and queries would then
      // report it twice.
      if (std::find(seen, seen + count, slot) != seen + count) continue;
      seen[count++] = slot;
      each(slots_[slot]);
    }
}

ProxyGrid::Cells ProxyGrid::Insert(ProxyId id, const Bounds& fat) {
  ++version_;
  Entry e{id, CellsOf(fat)};
  if (!e.cells.everywhere) filed_ = filed_.Spanning(e.cells);
  if (OneCell(e.cells)) {
    std::vector<Entry>& slot = slots_[SlotOf(e.cells.x0, e.cells.z0)];
    if (id >= places_.size()) places_.resize(id + 1);
    places_[id] = static_cast<uint32_t>(slot.size());
    slot.push_back(e);
    return e.cells;
  }
  ForEachSlot(e.cells, [&e](std::vector<Entry>& slot) { slot.push_back(e); });
  return e.cells;
}

void ProxyGrid::TakeOut(std::vector<Entry>& slot, size_t at) {
  slot[at] = slot.back();
  slot.pop_back();
  // If the hole was the last entry, at now equals the size: nothing moved, so no place is written.
  if (at < slot.size() && OneCell(slot[at].cells)) places_[slot[at].id] = static_cast<uint32_t>(at);
}

void ProxyGrid::Remove(ProxyId id, const Cells& cells) {
  ++version_;
  filedStale_ = true;
  if (OneCell(cells)) {
    TakeOut(slots_[SlotOf(cells.x0, cells.z0)], places_[id]);
    return;
  }
  ForEachSlot(cells, [this, id](std::vector<Entry>& slot) {
    auto at = std::find_if(slot.begin(), slot.end(), [id](const Entry& e) { return e.id == id; });
    if (at != slot.end()) TakeOut(slot, static_cast<size_t>(at - slot.begin()));
  });
}

float ProxyGrid::ExitOfFiled(Vec3 origin, Vec3 dir) {
  if (filedStale_) {
    filedStale_ = false;
    filed_ = Cells{};
    for (const auto& slot : slots_)
      for (const Entry& e : slot) filed_ = filed_.Spanning(e.cells);
  }
  // At 0 a ray still looks once around its origin, which reaches the proxies filed everywhere.
  if (filed_.Empty()) return 0;
  // The far side of the filed cells, a cell further out, along each axis the ray moves in.
  float exit = std::numeric_limits<float>::infinity();
  auto leave = [&](float o, float d, int c0, int c1) {
    if (d == 0) return;
    // With c1 = 3 the filed cells end at 16 and the edge lies at 20; from o = 10 with d = 0.5 the
    // exit is 20.
    float edge = d > 0 ? static_cast<float>(c1 + 2) * kCellSize : static_cast<float>(c0 - 1) * kCellSize;
    exit = std::min(exit, (edge - o) / d);
  };
  leave(origin.x, dir.x, filed_.x0, filed_.x1);
  leave(origin.z, dir.z, filed_.z0, filed_.z1);
  // An origin past the edge and moving away gives a negative distance, taken as 0.
  return std::max(exit, 0.0f);
}

}  // namespace sb
