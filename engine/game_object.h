#pragma once
// A scene object: a name, a tag, a layer, an active flag, a transform and its components.
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/component.h"
#include "engine/transform.h"

namespace sb {

class GameObject : public Object {
 public:
  GameObject(Scene* scene, std::string objectName) : name(std::move(objectName)), transform(this), scene_(scene) {}

  std::string name;
  std::string tag = "Untagged";
  int layer = 0;
  Transform transform;

  Scene& scene() const { return *scene_; }
  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  // Switching on wakes and enables components that now run; switching off disables them and
  // stops their routines. Descendants follow.
  void SetActive(bool active);
  bool CompareTag(std::string_view t) const { return tag == t; }
  bool destroyRequested() const { return destroyRequested_; }

  // Adds a component; on a live, active object it wakes and enables at once.
  template <class T, class... A>
  T* AddComponent(A&&... args) {
    auto owned = std::make_unique<T>(std::forward<A>(args)...);
    T* c = owned.get();
    Attach(std::move(owned));
    return c;
  }

  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  void GetComponents(std::vector<T*>& out) const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  }
  // Depth first: this object, then each child's subtree in order. Inactive objects are skipped
  // (with their subtrees) unless includeInactive.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (Transform* child : transform.children())
      if (T* t = child->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  T* GetComponentInParent() const {
    for (const GameObject* at = this; at; at = at->transform.parent() ? &at->transform.parent()->gameObject() : nullptr)
      if (T* t = at->GetComponent<T>()) return t;
    return nullptr;
  }
  // Child object by path ("Tile/LeftAttachPoint"), or null.
  GameObject* Find(std::string_view path) const {
    Transform* t = transform.Find(path);
    return t ? &t->gameObject() : nullptr;
  }

  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  void RefreshActiveInHierarchy();

 private:
  friend class Scene;
  void Attach(std::unique_ptr<Component> c);

  Scene* scene_;
  std::vector<std::unique_ptr<Component>> components_;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool destroyRequested_ = false;
  bool surviveReload_ = false;
};

template <class T>
T* Component::GetComponent() const {
  return gameObject_->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
  return gameObject_->GetComponentInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent() const {
  return gameObject_->GetComponentInParent<T>();
}

}  // namespace sb
