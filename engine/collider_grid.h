#pragma once
// Colliders filed by where they stand on the ground plane, so that what is near a point or a box
// is found without looking at everything. Cells are hashed into a fixed table: two far cells may
// share a slot (an entry is checked against the cell asked for), and the table never grows as the
// path winds on. Each entry carries what a query tests first, so most candidates are turned away
// without touching the collider itself.
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/collider.h"
#include "engine/grid_cells.h"

namespace sb {

class GameObject;

class ColliderGrid {
 public:
  using Cells = GridCells;
  struct Filed {
    Collider* collider;
    Bounds bounds;
    uint64_t sequence;
    Cells cells;
    bool box;
    bool loose;  // filed under room around its bounds, which its collider keeps
    const GameObject* object;
  };

  ColliderGrid();

  // Files the entry under the cells of its bounds, and returns those cells: the filer keeps them
  // to take it out later without working them out again.
  Cells Insert(const Filed& entry);
  void Remove(Collider* c, const Cells& filedCells);
  // Calls visit once for every entry whose cells meet those of the area on the ground plane (a
  // superset of the entries that overlap it), in no particular order.
  template <class Visit>
  void ForEachNear(const Bounds& area, Visit&& visit) const {
    for (const Filed& e : everywhere_) visit(e);
    Cells q = CellsOf(area);
    if (OneCell(q)) {
      // The common query, a ball or a point within one cell: what is filed there is met there first.
      for (const Filed& e : slots_[SlotOf(q.x0, q.z0)])
        if (e.cells.Has(q.x0, q.z0)) visit(e);
      return;
    }
    if (q.everywhere) {
      for (size_t s = 0; s < slots_.size(); ++s)
        for (const Filed& e : slots_[s])
          if (!e.cells.everywhere && SlotOf(e.cells.x0, e.cells.z0) == s) visit(e);
      return;
    }
    for (int x = q.x0; x <= q.x1; ++x)
      for (int z = q.z0; z <= q.z1; ++z)
        for (const Filed& e : slots_[SlotOf(x, z)])
          // Once, from the first cell it shares with the area; never for a stranger in the same slot.
          if (e.cells.Has(x, z) && x == std::max(e.cells.x0, q.x0) && z == std::max(e.cells.z0, q.z0)) visit(e);
  }

 private:
  static constexpr float kCellSize = 4.0f;
  static constexpr size_t kSlots = 256;  // a power of two, several times the cells a path's tiles cover
  static constexpr size_t kSlotRoom = 4;  // entries a slot holds before it must grow
  static constexpr int kMaxCellsAcross = 8;
  static constexpr float kMaxCoordinate = 1e8f;

  static int CellOf(float coordinate);
  static Cells CellsOf(const Bounds& b);
  static size_t SlotOf(int x, int z) {
    uint32_t h = static_cast<uint32_t>(x) * 0x9E3779B1u ^ static_cast<uint32_t>(z) * 0x85EBCA77u;
    return (h ^ (h >> 15)) & (kSlots - 1);
  }
  template <class Each>
  void ForEachSlot(const Cells& cells, Each&& each);
  // Most colliders lie within one cell: such an entry's place in its slot is kept by its collider,
  // so it is taken out without a search.
  static bool OneCell(const Cells& c) { return !c.everywhere && c.x0 == c.x1 && c.z0 == c.z1; }
  static void TakeOut(std::vector<Filed>& slot, size_t at);

  std::vector<std::vector<Filed>> slots_;
  std::vector<Filed> everywhere_;
};

}  // namespace sb
