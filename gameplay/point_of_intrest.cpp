#include "gameplay/point_of_intrest.h"

namespace sb {

Event<Collider&, GameObject&, GameObject&>& PointOfIntrest::OnDiamondTriggerd() {
  static Event<Collider&, GameObject&, GameObject&> event;
  return event;
}

}  // namespace sb
