#pragma once
// Weak references to engine objects: a Ref reads as null once its object has been destroyed
// (swept at the end of the frame), so components can hold each other without owning.
#include <memory>

namespace sb {

// Shared by an object and every Ref to it; the object clears it when it is swept.
struct Lifetime {
  bool alive = true;
};

// Base of everything the scene owns and others may reference weakly.
class Object {
 public:
  Object() : lifetime_(std::make_shared<Lifetime>()) {}
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object() { lifetime_->alive = false; }

  const std::shared_ptr<Lifetime>& lifetime() const { return lifetime_; }

 private:
  std::shared_ptr<Lifetime> lifetime_;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* object) : ptr_(object), lifetime_(object ? object->lifetime() : nullptr) {}
  template <class U>
  Ref(const Ref<U>& other) : Ref(other.get()) {}

  T* get() const { return lifetime_ && lifetime_->alive ? ptr_ : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* o) const { return get() == o; }

 private:
  T* ptr_ = nullptr;
  std::shared_ptr<Lifetime> lifetime_;
};

}  // namespace sb
