#pragma once
// Base of every behaviour. The engine calls the hooks below; a component overrides those it needs.
#include <cstdint>
#include <string_view>

#include "engine/ref.h"
#include "engine/routine.h"

namespace sb {

class Button;
class Canvas;
class Collider;
class Rigidbody;
class GameObject;
class Scene;
class Transform;

class Component : public Object {
 public:
  Component() = default;
  ~Component() override = default;

  GameObject& gameObject() const { return *gameObject_; }
  Transform& transform() const { return *transform_; }
  Scene& scene() const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Enabled, on an object active in the hierarchy, and switched on by the engine.
  bool isActiveAndEnabled() const { return enabledState_; }

  template <class T>
  T* GetComponent() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent() const;

  // Timed routines of this component. Stopping, switching the object off or destroying it ends them.
  void StartCoroutine(Routine routine);
  void StopAllCoroutines();

 protected:
  // Once, before any first frame; for an object inactive at load, at its first activation.
  // May create objects; must not rely on other objects having woken.
  virtual void Awake() {}
  // Every time the component becomes active and enabled; always paired with OnDisable.
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  // Once, before the first Update, at the start of the frame after the component first enabled.
  virtual void Start() {}
  // Every frame while active and enabled, in creation order. This base one does nothing, and
  // reaching it tells the scene so: the component is left out of every later frame's pass (an
  // override therefore never calls it).
  virtual void Update() { updateIsEmpty_ = true; }
  // The object's collider entered or left a trigger volume, or a collider entered this trigger.
  virtual void OnTriggerEnter(Collider& /*other*/) {}
  virtual void OnTriggerExit(Collider& /*other*/) {}
  // The physics world is told of every component that starts or stops; these find its colliders
  // and bodies without a dynamic cast.
  virtual Collider* AsCollider() { return nullptr; }
  virtual Rigidbody* AsRigidbody() { return nullptr; }
  // The scene keeps its buttons and canvases apart, so a key or a press finds them without a
  // walk over every component.
  virtual Button* AsButton() { return nullptr; }
  virtual Canvas* AsCanvas() { return nullptr; }
  // At the end of the frame in which the object was destroyed (after OnDisable).
  virtual void OnDestroy() {}
  // The app lost focus or was minimised (true), or came back (false).
  virtual void OnApplicationPause(bool /*paused*/) {}

 private:
  friend class Scene;
  friend class GameObject;
  friend class PhysicsWorld;
  GameObject* gameObject_ = nullptr;
  Transform* transform_ = nullptr;  // the object's own, read without reaching into the object
  bool enabled_ = true;
  bool awoken_ = false;
  bool enabledState_ = false;
  bool started_ = false;
  bool queuedForStart_ = false;
  bool updateIsEmpty_ = false;  // its class has no Update of its own (and so is out of the frame pass)
  bool startedRoutine_ = false;  // has ever started a routine: only then may it have one to stop
  uint64_t order_ = 0;  // creation order, which is update order
  bool swept_ = false;  // its object is being removed
};

}  // namespace sb
