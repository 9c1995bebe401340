/*
 * Ties components to their object and works out whether the object is active, leaving the Scene to
 * act on either change.
 */
#include "engine/game_object.h"

#include "engine/scene.h"

namespace sb {

// The back pointers are set before ComponentAdded, which may wake the component.
void GameObject::Attach(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  raw->gameObject_ = this;
  raw->transform_ = &transform;
  components_.push_back(std::move(c));
  scene_->ComponentAdded(raw);
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  RefreshActiveInHierarchy();
}

void GameObject::RefreshActiveInHierarchy() {
  bool parentActive = !transform.parent() || transform.parent()->gameObject().activeInHierarchy();
  bool shouldBe = parentActive && activeSelf_;
  // Under an inactive parent, SetActive(true) stops here: shouldBe stays false.
  if (shouldBe == activeInHierarchy_) return;
  if (shouldBe)
    scene_->ActivateTree(this);
  else
    scene_->DeactivateTree(this);
}

}  // namespace sb
