#include "gameplay/point_of_intrest.h"
#include "engine/world.h"
#include "engine/collider.h"
#include "engine/event.h"
#include "engine/game_object.h"

namespace sb {

Event<Collider&, GameObject&, GameObject&>& PointOfIntrest::OnDiamondTriggerd() {
  static WorldLocal<Event<Collider&, GameObject&, GameObject&>> event;
  return *event;
}

}  // namespace sb
