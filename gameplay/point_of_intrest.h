#pragma once
// A diamond's trigger: announces the ball touching it.
#include "engine/collider.h"
#include "engine/component.h"
#include "engine/event.h"
#include "engine/game_object.h"

namespace sb {

class PointOfIntrest : public Component {
 public:
  // (the collider that entered, the object that entered, the diamond's object)
  static Event<Collider&, GameObject&, GameObject&>& OnDiamondTriggerd();

 protected:
  void OnTriggerEnter(Collider& other) override {
    if (other.gameObject().CompareTag("Player")) OnDiamondTriggerd().Raise(other, other.gameObject(), gameObject());
  }
};

}  // namespace sb
