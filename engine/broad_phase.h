#pragma once
// Where the running colliders are, and which of them may touch. Each has one proxy, kept here: its
// tight bounds (the collider's as last looked at), its fat bounds (room to move in before it must
// be filed again), its cells, its creation sequence and its layer. Static proxies are filed by
// place in a grid, solids apart from sensors; dynamic ones are few and kept in a list. A proxy is
// filed again only when its tight bounds leave its fat ones. The pairs that may touch (a dynamic
// solid and a sensor on another object whose fat bounds overlap) are kept as proxies are filed, so
// a step looks at those alone.
#include <cstdint>
#include <vector>

#include "engine/bounds.h"
#include "engine/grid_cells.h"
#include "engine/proxy_grid.h"

namespace sb {

class Collider;
class GameObject;

enum class ProxyLayer : uint8_t { StaticSolid, StaticSensor, Dynamic };

struct Proxy {
  Collider* collider = nullptr;
  const GameObject* object = nullptr;
  // Of a static proxy, the bounds as the step began (or as a ray cast last found them).
  Bounds tight, fat;
  Vec3 step;  // of a dynamic proxy: how far its bounds moved in the last step
  GridCells cells;  // of a static proxy: where its fat bounds are filed
  uint64_t sequence = 0;  // the collider's creation order: pairs and ties go by it
  ProxyLayer layer = ProxyLayer::StaticSolid;
  bool sensor = false;
  bool entersSensors = true;  // a solid that may pair with sensors
  bool box = false;
  bool moved = false;  // waiting in the move buffer
  bool onlyTurned = false;  // and every change since it went there was a turn in place
  // Of a static sensor met by nothing: its collider turned in place since its tight bounds were
  // worked out, which wait until something may meet it. Its fat bounds hold every turn.
  bool tightStale = false;
  bool reachKnown = false;
  Bounds reach;  // of a proxy that turns: where its collider's bounds keep, however it turns
  // Of a dynamic box sensor on an object with no parent (a falling tile's volume): where that object
  // may stand with the box inside the fat bounds. While it stands there and the sensor is in no
  // pair, its tight bounds wait, and the steps they waited tell its speed once it leaves.
  bool roomKnown = false;
  Bounds room;
  uint32_t waitedSteps = 0;
  // The falling body whose step looks after this dynamic sensor as it moves it, if any.
  const void* carrier = nullptr;
  uint32_t pairs = 0;  // the pairs it is in
};

// A dynamic solid and a sensor whose fat bounds overlap, with the creation order of the two.
struct ProxyPair {
  uint64_t solidSequence, sensorSequence;
  ProxyId solid, sensor;
};

class BroadPhase {
 public:
  // A proxy for the collider at its bounds of now; none (kNullProxy) when those are not finite,
  // for such a collider can be met by nothing.
  ProxyId CreateProxy(Collider* c, ProxyLayer layer, uint64_t sequence);
  void DestroyProxy(ProxyId id);
  const Proxy& Get(ProxyId id) const { return proxies_[id]; }

  // A static proxy's collider moved: it is looked at again by UpdateMoved.
  void BufferMove(ProxyId id) {
    Proxy& p = proxies_[id];
    p.onlyTurned = false;
    if (p.moved || p.layer == ProxyLayer::Dynamic) return;
    p.moved = true;
    moveBuffer_.push_back(id);
  }
  // The same, when its collider only turned where it stands.
  void BufferTurn(ProxyId id) {
    Proxy& p = proxies_[id];
    if (p.layer == ProxyLayer::Dynamic) ForgetRoom(id);
    if (p.moved || p.layer == ProxyLayer::Dynamic) return;
    p.moved = p.onlyTurned = true;
    moveBuffer_.push_back(id);
  }
  // The moved static proxies at their bounds of now. Those whose bounds are no longer finite are
  // destroyed, and their colliders told (Collider::proxy_ reads null). A sensor that only turned
  // where it stands and is met by nothing keeps its tight bounds stale until a pair needs them:
  // a spinning diamond ahead of the ball costs a flag a frame.
  void UpdateMoved();
  // Its collider's shape in the world (what its bounds take from rotation and scale) changed:
  // where its object may stand inside the fat bounds is no longer known.
  void ForgetRoom(ProxyId id) { proxies_[id].roomKnown = false; }
  // A proxy's tight bounds worked out now, if they were left stale: before a pair needs them, and
  // before what carries it starts to move (until then it stood where it stands now).
  void Freshen(ProxyId id);
  // The dynamic proxies at their bounds of now, with the same care. A sensor in no pair whose
  // object stands in its room is not worked out: it is inside its fat bounds, and nothing asks
  // for its tight ones until a pair needs them. Carried sensors are left to their carriers.
  void UpdateDynamic();
  // A dynamic sensor on a falling body's own object is looked after by that body's step, as it
  // moves the object: the position it gives is the object's local one, read as it was written.
  void Carry(ProxyId id, const void* body) {
    if (!proxies_[id].carrier) ++carriedSensors_;
    proxies_[id].carrier = body;
  }
  bool CarriedBy(ProxyId id, const void* body) const { return proxies_[id].carrier == body; }
  void MoveCarried(ProxyId id, Vec3 at) {
    Proxy& p = proxies_[id];
    if (WaitsAt(p, at))
      ++p.waitedSteps;
    else
      UpdateNow(id);
  }

  // Dynamic proxies, solids and sensors apart, each in creation order.
  const std::vector<ProxyId>& DynamicSolids() const { return dynamicSolids_; }
  const std::vector<ProxyId>& DynamicSensors() const { return dynamicSensors_; }
  // Of the dynamic solids, the balls (what rests on boxes), in creation order.
  const std::vector<ProxyId>& DynamicBalls() const { return dynamicBalls_; }
  // Pairs by the creation order of their solid, then of their sensor: what touches is found in
  // the order enter and exit calls go in.
  const std::vector<ProxyPair>& Pairs() const { return pairs_; }

  // Counts the changes to what a layer's queries find.
  uint64_t Version(ProxyLayer layer) const { return GridOf(layer).Version(); }

  // Calls visit(id) for the static proxies of a layer filed in an area's cells (ProxyGrid::CellsOf:
  // a superset of those whose fat bounds overlap it), in no particular order.
  template <class Visit>
  void Query(ProxyLayer layer, const GridCells& cells, Visit&& visit) const {
    GridOf(layer).ForEachIn(cells, visit);
  }
  // Calls visit(id) for the static proxies of a layer filed where a ray (unit direction) passes;
  // visit returns the nearest hit so far, past which the ray is not followed. A proxy may be met
  // more than once.
  template <class Visit>
  void CastRay(ProxyLayer layer, Vec3 origin, Vec3 dir, float maxDistance, Visit&& visit) {
    GridOf(layer).ForEachAlongRay(origin, dir, maxDistance, visit);
  }

 private:
  // Room a proxy is given around its tight bounds: more than a diamond's bounds grow as it spins,
  // so what turns in place is never filed again.
  static constexpr float kFatMargin = 0.5f;
  // Fat bounds reach this many steps ahead at the last step's speed, so what moves steadily (the
  // ball) is filed again every few dozen steps, not every few; and along an axis it gathers speed
  // on, this many steps at that speed gathering as it did, so a falling tile (or a diamond it
  // carries) is filed again a few times in its fall.
  static constexpr float kPredictedSteps = 32;
  static constexpr float kFallingSteps = 128;

  ProxyGrid& GridOf(ProxyLayer layer) { return layer == ProxyLayer::StaticSensor ? sensors_ : solids_; }
  const ProxyGrid& GridOf(ProxyLayer layer) const { return layer == ProxyLayer::StaticSensor ? sensors_ : solids_; }
  void InsertByCreation(std::vector<ProxyId>& list, ProxyId id);
  static Bounds Fattened(const Bounds& tight, Vec3 moved, Vec3 speedup);
  // Takes the proxy to its bounds of now; false when those are not finite and it was destroyed.
  bool Update(ProxyId id);
  // Whether a dynamic sensor's tight bounds may wait this step: in no pair, its object (at `at`)
  // in its room.
  static bool WaitsAt(const Proxy& p, Vec3 at) { return p.pairs == 0 && p.roomKnown && p.room.Contains(at); }
  bool MayWaitToMove(const Proxy& p) const;
  // A dynamic proxy's tight bounds and last step taken to its bounds of now.
  void CatchUp(Proxy& p, const Bounds& now);
  // A dynamic proxy taken to its bounds of now, filed again if they left its fat ones; false when
  // those are not finite and it was destroyed.
  bool UpdateNow(ProxyId id);
  // Of a dynamic proxy, how far its bounds moved in the step that took them to `now`, and in the
  // step before: measured, or told from the steps its bounds waited as a steady gathering of speed.
  struct Motion {
    Vec3 last, before;
  };
  Motion MotionTo(const Proxy& p, const Bounds& now) const;
  bool MayWaitToTurn(const Proxy& p) const {
    return p.sensor && p.box && p.pairs == 0 && p.reachKnown && p.fat.Encloses(p.reach);
  }
  // The same, once they have left its fat bounds: filed again, its pairs found again.
  [[gnu::noinline]] bool Refile(ProxyId id, const Bounds& now);
  void File(ProxyId id);
  void Unfile(ProxyId id);
  void AddPairs(ProxyId id);
  void RemovePairs(ProxyId id);
  void AddPair(ProxyId solid, ProxyId sensor);
  // Whether two proxies may touch: a dynamic solid that enters sensors (the callers pass no other),
  // a sensor, on two objects, fat bounds overlapping.
  bool MayTouch(const Proxy& solid, const Proxy& sensor) const;

  std::vector<Proxy> proxies_;
  std::vector<ProxyId> free_;
  std::vector<ProxyId> dynamicSolids_, dynamicSensors_;
  std::vector<ProxyId> enteringSolids_;  // of the dynamic solids, those that enter sensors
  std::vector<ProxyId> dynamicBalls_;
  size_t carriedSensors_ = 0;  // of the dynamic sensors, those carried
  std::vector<ProxyId> moveBuffer_;
  std::vector<ProxyPair> pairs_;
  ProxyGrid solids_, sensors_;
};

}  // namespace sb
