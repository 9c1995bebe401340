#pragma once
// The Instance pattern: cache the first object of a type; look again once it has been
// destroyed (as after a scene reload).
#include "engine/ref.h"
#include "engine/scene.h"

namespace sb {

template <class T>
T* FindInstance(Ref<T>& cache) {
  if (!cache && Scene::HasCurrent()) cache = Scene::Current().FindObjectOfType<T>();
  return cache.get();
}

}  // namespace sb
