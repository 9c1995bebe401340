#pragma once
// Static proxies filed by where their fat bounds stand on the ground plane, so that what is near a
// point, a box or a ray is found without looking at everything. Cells are hashed into a fixed
// table: two far cells may share a slot (an entry is checked against the cell asked for), and the
// table never grows as the path winds on.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/bounds.h"
#include "engine/grid_cells.h"

namespace sb {

using ProxyId = uint32_t;
inline constexpr ProxyId kNullProxy = UINT32_MAX;

class ProxyGrid {
 public:
  using Cells = GridCells;
  static constexpr float kCellSize = 4.0f;

  ProxyGrid();

  // Files the proxy under the cells of its fat bounds, and returns those cells: the filer keeps
  // them to take it out later.
  Cells Insert(ProxyId id, const Bounds& fat);
  void Remove(ProxyId id, const Cells& cells);
  // Counts every filing and taking out: a query of the same cells at the same count finds the same.
  uint64_t Version() const { return version_; }
  // The cells an area is looked for in.
  static Cells CellsOf(const Bounds& b) {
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

  // Calls visit(id) once for every proxy whose cells meet those of the area on the ground plane (a
  // superset of those whose fat bounds overlap it), in no particular order.
  template <class Visit>
  void ForEachNear(const Bounds& area, Visit&& visit) const {
    ForEachIn(CellsOf(area), visit);
  }
  // The same for the cells an area was found to be in.
  template <class Visit>
  void ForEachIn(const Cells& q, Visit&& visit) const {
    for (const Entry& e : everywhere_) visit(e.id);
    if (OneCell(q)) {
      // The common query, a ball or a point within one cell.
      for (const Entry& e : slots_[SlotOf(q.x0, q.z0)])
        if (e.cells.Has(q.x0, q.z0)) visit(e.id);
      return;
    }
    if (q.everywhere) {
      for (size_t s = 0; s < slots_.size(); ++s)
        for (const Entry& e : slots_[s])
          if (!e.cells.everywhere && SlotOf(e.cells.x0, e.cells.z0) == s) visit(e.id);
      return;
    }
    for (int x = q.x0; x <= q.x1; ++x)
      for (int z = q.z0; z <= q.z1; ++z)
        for (const Entry& e : slots_[SlotOf(x, z)])
          // Once, from the first cell it shares with the area; never for a stranger in the same slot.
          if (e.cells.Has(x, z) && x == std::max(e.cells.x0, q.x0) && z == std::max(e.cells.z0, q.z0)) visit(e.id);
  }

  // Calls visit(id) for every proxy filed where the ray (a unit direction) passes, from its origin
  // to length or until it leaves the cells anything is filed in; visit returns how far the ray
  // need still be followed (the nearest hit so far). A proxy may be visited more than once.
  template <class Visit>
  void ForEachAlongRay(Vec3 origin, Vec3 dir, float length, Visit&& visit) {
    float across = std::max(std::abs(dir.x), std::abs(dir.z));
    if (!(across > kStraightDown)) {
      ForEachNear(Around(origin), visit);
      return;
    }
    // In double: a piece stays a step forward however far out the ray is.
    const double end = std::min(length, ExitOfFiled(origin, dir));
    // Pieces no wider than a cell along either axis, each asked for as a box.
    const double piece = kCellSize / across;
    for (double t = 0;; t += piece) {
      double next = std::min(t + piece, end);
      Bounds box = Around(origin + dir * static_cast<float>(t)).With(Around(origin + dir * static_cast<float>(next)));
      bool done = next >= end;
      ForEachNear(box, [&](ProxyId id) {
        if (visit(id) < next) done = true;
      });
      if (done) return;
    }
  }

 private:
  struct Entry {
    ProxyId id;
    Cells cells;
  };
  static constexpr size_t kSlots = 256;  // a power of two, several times the cells a path's tiles cover
  static constexpr size_t kSlotRoom = 4;  // entries a slot holds before it must grow
  static constexpr int kMaxCellsAcross = 8;
  static constexpr float kMaxCoordinate = 1e8f;
  // A ray this close to vertical meets only what stands over its origin.
  static constexpr float kStraightDown = 1e-8f;
  // Queries reach this far past what they ask for, so rounding at a cell's edge never hides a proxy.
  static constexpr float kQueryMargin = 1e-3f;

  static Bounds Around(Vec3 p) {
    Vec3 reach{kQueryMargin, kQueryMargin, kQueryMargin};
    return {p - reach, p + reach};
  }
  static int CellOf(float coordinate) {
    // Rounds down, as floor does, without a library call; the range check in CellsOf keeps it in an int.
    float scaled = coordinate * (1.0f / kCellSize);
    int cell = static_cast<int>(scaled);
    return scaled < static_cast<float>(cell) ? cell - 1 : cell;
  }
  static size_t SlotOf(int x, int z) {
    uint32_t h = static_cast<uint32_t>(x) * 0x9E3779B1u ^ static_cast<uint32_t>(z) * 0x85EBCA77u;
    return (h ^ (h >> 15)) & (kSlots - 1);
  }
  template <class Each>
  void ForEachSlot(const Cells& cells, Each&& each);
  // Most proxies lie within one cell: such an entry's place in its slot is kept, so it is taken
  // out without a search.
  static bool OneCell(const Cells& c) { return !c.everywhere && c.x0 == c.x1 && c.z0 == c.z1; }
  // Takes out the entry at a place, the last one filling it; that one's place is kept again if it
  // has one, whatever took the hole's entry out.
  void TakeOut(std::vector<Entry>& slot, size_t at);
  // How far along the ray it leaves the cells anything is filed in (those filed everywhere aside).
  float ExitOfFiled(Vec3 origin, Vec3 dir);

  std::vector<std::vector<Entry>> slots_;
  std::vector<Entry> everywhere_;
  std::vector<uint32_t> places_;  // by proxy: of one in one cell, where it lies in its slot
  // The cells anything is filed in: grown as proxies are filed, worked out again for a ray after
  // one has left.
  Cells filed_;
  bool filedStale_ = false;
  uint64_t version_ = 0;
};

}  // namespace sb
