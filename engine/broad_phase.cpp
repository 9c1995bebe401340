#include "engine/broad_phase.h"

#include <algorithm>
#include <utility>

#include "engine/collider.h"
#include "engine/game_object.h"

namespace sb {

namespace {

// A static proxy's move longer than this along an axis is a placing (a tile put on the path), not
// a speed to plan for: it gives no room ahead. A dynamic one's move is its speed, however fast.
constexpr float kLongestStaticStep = 1.0f;
// A speed that changes by more than this part of itself in a step is not planned on to go on changing.
constexpr float kSteadyChange = 8.0f;

}  // namespace

ProxyId BroadPhase::CreateProxy(Collider* c, ProxyLayer layer, uint64_t sequence) {
  const Bounds& now = c->WorldBounds();
  if (!now.IsFinite()) return kNullProxy;
  ProxyId id;
  if (free_.empty()) {
    id = static_cast<ProxyId>(proxies_.size());
    proxies_.emplace_back();
  } else {
    id = free_.back();
    free_.pop_back();
  }
  Proxy& p = proxies_[id];
  p = Proxy{};
  p.collider = c;
  p.object = &c->gameObject();
  p.tight = now;
  p.fat = Fattened(now, Vec3::Zero(), Vec3::Zero());
  p.sequence = sequence;
  p.layer = layer;
  p.sensor = c->isTrigger;
  p.entersSensors = !p.sensor && c->entersTriggers;
  p.box = c->shape() == ColliderShape::Box;
  if (layer == ProxyLayer::Dynamic) {
    if (p.sensor) p.roomKnown = c->RoomInside(p.fat, &p.room);
    InsertByCreation(p.sensor ? dynamicSensors_ : dynamicSolids_, id);
    if (p.entersSensors) InsertByCreation(enteringSolids_, id);
    if (!p.sensor && !p.box) InsertByCreation(dynamicBalls_, id);
  }
  File(id);
  AddPairs(id);
  return id;
}

void BroadPhase::DestroyProxy(ProxyId id) {
  Proxy& p = proxies_[id];
  RemovePairs(id);
  Unfile(id);
  if (p.layer == ProxyLayer::Dynamic) {
    if (p.carrier) --carriedSensors_;
    std::erase(p.sensor ? dynamicSensors_ : dynamicSolids_, id);
    if (p.entersSensors) std::erase(enteringSolids_, id);
    if (!p.sensor && !p.box) std::erase(dynamicBalls_, id);
  }
  if (p.moved) std::erase(moveBuffer_, id);
  p = Proxy{};
  free_.push_back(id);
}

void BroadPhase::InsertByCreation(std::vector<ProxyId>& list, ProxyId id) {
  auto byCreation = [this](ProxyId a, ProxyId b) { return proxies_[a].sequence < proxies_[b].sequence; };
  list.insert(std::upper_bound(list.begin(), list.end(), id, byCreation), id);
}

Bounds BroadPhase::Fattened(const Bounds& tight, Vec3 moved, Vec3 speedup) {
  Bounds fat{tight.min - Vec3{kFatMargin, kFatMargin, kFatMargin}, tight.max + Vec3{kFatMargin, kFatMargin, kFatMargin}};
  // Along an axis it gathers speed on (a fall), where that takes it over many steps: it is
  // foreseen well and leads away from everything. Along the others, a few dozen steps at its speed.
  auto ahead = [](float step, float gain) {
    constexpr float kFalling = kFallingSteps * (kFallingSteps + 1) / 2;
    return gain != 0 ? step * kFallingSteps + gain * kFalling : step * kPredictedSteps;
  };
  Vec3 a{ahead(moved.x, speedup.x), ahead(moved.y, speedup.y), ahead(moved.z, speedup.z)};
  fat.min += Vec3{std::min(a.x, 0.0f), std::min(a.y, 0.0f), std::min(a.z, 0.0f)};
  fat.max += Vec3{std::max(a.x, 0.0f), std::max(a.y, 0.0f), std::max(a.z, 0.0f)};
  return fat;
}

void BroadPhase::File(ProxyId id) {
  Proxy& p = proxies_[id];
  if (p.layer != ProxyLayer::Dynamic) p.cells = GridOf(p.layer).Insert(id, p.fat);
}

void BroadPhase::Unfile(ProxyId id) {
  Proxy& p = proxies_[id];
  if (p.layer == ProxyLayer::Dynamic) return;
  GridOf(p.layer).Remove(id, p.cells);
}

bool BroadPhase::Update(ProxyId id) {
  Proxy& p = proxies_[id];
  const Bounds& now = p.collider->WorldBounds();
  p.tightStale = false;
  // What turns in place (a spinning diamond) learns how far it may reach, and is given room for
  // it: its later turns wait until something may meet it.
  bool turned = std::exchange(p.onlyTurned, false);
  if (turned && p.sensor && p.box && !p.reachKnown && now.IsFinite()) {
    p.reach = p.collider->TurnReach();
    p.reachKnown = p.reach.IsFinite();
    if (p.reachKnown && !p.fat.Encloses(p.reach)) return Refile(id, now);
  } else if (!turned) {
    p.reachKnown = false;  // moved: the pivot may be elsewhere
  }
  // Bounds of NaN are enclosed by nothing, so the common case costs one test.
  if (!p.fat.Encloses(now)) return Refile(id, now);
  p.tight = now;
  return true;
}

void BroadPhase::UpdateMoved() {
  // Taken first: a proxy destroyed below leaves the buffer.
  while (!moveBuffer_.empty()) {
    ProxyId id = moveBuffer_.back();
    moveBuffer_.pop_back();
    Proxy& p = proxies_[id];
    p.moved = false;
    if (p.onlyTurned && MayWaitToTurn(p))
      p.tightStale = true;
    else
      Update(id);
  }
}

void BroadPhase::Freshen(ProxyId id) {
  Proxy& p = proxies_[id];
  if (p.waitedSteps) CatchUp(p, p.collider->BoundsNow());  // a moving sensor whose bounds waited
  if (!p.tightStale) return;
  p.tight = p.collider->WorldBounds();
  p.tightStale = false;
}

BroadPhase::Motion BroadPhase::MotionTo(const Proxy& p, const Bounds& now) const {
  Vec3 moved = now.min - p.tight.min;
  if (p.waitedSteps == 0) return {moved, p.step};
  // It moved `moved` in n steps since p.step: as a fall, each step longer by the same gain.
  auto n = static_cast<float>(p.waitedSteps + 1);
  Vec3 gain = (moved - p.step * n) * (2 / (n * (n + 1)));
  Vec3 last = p.step + gain * n;
  return {last, last - gain};
}

void BroadPhase::CatchUp(Proxy& p, const Bounds& now) {
  p.step = MotionTo(p, now).last;
  p.tight = now;
  p.waitedSteps = 0;
}

bool BroadPhase::Refile(ProxyId id, const Bounds& now) {
  Proxy& p = proxies_[id];
  if (!now.IsFinite()) {
    p.collider->proxy_ = kNullProxy;
    DestroyProxy(id);
    return false;
  }
  Vec3 moved = now.min - p.tight.min;
  Vec3 speedup = Vec3::Zero();
  if (p.layer != ProxyLayer::Dynamic) {
    auto speed = [](float step) { return std::abs(step) < kLongestStaticStep ? step : 0.0f; };
    moved = {speed(moved.x), speed(moved.y), speed(moved.z)};
  } else {
    // A steady gathering of speed along the way it moves (a fall), not a turn, which would throw
    // the bounds far along the new way.
    auto gathering = [](float after, float before) {
      float change = after - before;
      return change * after > 0 && std::abs(change) * kSteadyChange <= std::abs(after) ? change : 0.0f;
    };
    Motion m = MotionTo(p, now);
    moved = m.last;
    speedup = {gathering(moved.x, m.before.x), gathering(moved.y, m.before.y), gathering(moved.z, m.before.z)};
    p.step = moved;
    p.waitedSteps = 0;
  }
  p.tight = now;
  Unfile(id);
  p.fat = Fattened(now, moved, speedup);
  if (p.reachKnown) p.fat = p.fat.With(p.reach);
  if (p.layer == ProxyLayer::Dynamic && p.sensor) p.roomKnown = p.collider->RoomInside(p.fat, &p.room);
  File(id);
  RemovePairs(id);
  AddPairs(id);
  return true;
}

bool BroadPhase::MayWaitToMove(const Proxy& p) const {
  return p.roomKnown && WaitsAt(p, p.collider->transform().localPosition.get());
}

bool BroadPhase::UpdateNow(ProxyId id) {
  Proxy& p = proxies_[id];
  Bounds now = p.collider->BoundsNow();
  // Most steps a proxy stays within its fat bounds (never so with NaN).
  if (!p.fat.Encloses(now)) return Refile(id, now);
  CatchUp(p, now);
  return true;
}

void BroadPhase::UpdateDynamic() {
  // A solid that enters no sensor is met by nothing here, and rays ask its collider itself: its
  // proxy keeps no bounds while it moves. A sensor a solid pairs with while its bounds wait is
  // worked out as the pair is made.
  for (size_t i = 0; i < enteringSolids_.size();)
    if (UpdateNow(enteringSolids_[i])) ++i;
  if (dynamicSensors_.size() == carriedSensors_) return;  // so in the game: every one is a tile's
  for (size_t i = 0; i < dynamicSensors_.size();) {
    Proxy& p = proxies_[dynamicSensors_[i]];
    if (p.carrier) {
      ++i;
    } else if (MayWaitToMove(p)) {
      ++p.waitedSteps;
      ++i;
    } else if (UpdateNow(dynamicSensors_[i])) {
      ++i;
    }
  }
}

bool BroadPhase::MayTouch(const Proxy& solid, const Proxy& sensor) const {
  return solid.object != sensor.object && solid.fat.Overlaps(sensor.fat);
}

void BroadPhase::AddPairs(ProxyId id) {
  const Proxy& p = proxies_[id];
  if (p.layer == ProxyLayer::Dynamic && p.entersSensors) {
    sensors_.ForEachNear(p.fat, [&](ProxyId s) {
      if (MayTouch(p, proxies_[s])) AddPair(id, s);
    });
    for (ProxyId d : dynamicSensors_)
      if (MayTouch(p, proxies_[d])) AddPair(id, d);
  } else if (p.sensor) {
    for (ProxyId d : enteringSolids_)
      if (MayTouch(proxies_[d], p)) AddPair(d, id);
  }
}

void BroadPhase::AddPair(ProxyId solid, ProxyId sensor) {
  Freshen(sensor);  // it stood still since its tight bounds went stale: they are as the step began
  ProxyPair pair{proxies_[solid].sequence, proxies_[sensor].sequence, solid, sensor};
  auto byCreation = [](const ProxyPair& a, const ProxyPair& b) {
    return a.solidSequence != b.solidSequence ? a.solidSequence < b.solidSequence : a.sensorSequence < b.sensorSequence;
  };
  pairs_.insert(std::upper_bound(pairs_.begin(), pairs_.end(), pair, byCreation), pair);
  ++proxies_[solid].pairs;
  ++proxies_[sensor].pairs;
}

void BroadPhase::RemovePairs(ProxyId id) {
  if (proxies_[id].pairs == 0) return;
  std::erase_if(pairs_, [&](const ProxyPair& pair) {
    if (pair.solid != id && pair.sensor != id) return false;
    --proxies_[pair.solid].pairs;
    --proxies_[pair.sensor].pairs;
    return true;
  });
}

}  // namespace sb
