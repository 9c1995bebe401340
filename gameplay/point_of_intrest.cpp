/*
 * Keeps the diamond pickup event in a function-local static, built on first call.
 */
#include "gameplay/point_of_intrest.h"
#include "engine/world.h"

namespace sb {

Event<Collider&, GameObject&, GameObject&>& PointOfIntrest::OnDiamondTriggerd() {
  static WorldLocal<Event<Collider&, GameObject&, GameObject&>> event;
  return *event;
}

}  // namespace sb
