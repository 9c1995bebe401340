#pragma once
// A caller's own hold on a type's one instance (T::Instance()), asked for again only once that
// object has gone (a scene reload). Read every frame, it spares the World lookup behind the type's
// own cache.
#include "engine/ref.h"

namespace sb {

template <class T>
class HeldInstance {
 public:
  T* get() {
    if (!held_) held_ = T::Instance();
    return held_.get();
  }

 private:
  Ref<T> held_;
};

}  // namespace sb
