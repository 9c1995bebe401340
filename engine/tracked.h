#pragma once
// A field that tells its owner about every write, so the owner can keep what it derives from the
// field (a world placement, a collider's bounds) until the field really changes, instead of
// deriving it again on every read. Reads convert to the value; writes go through assignment.
#include <type_traits>
#include <utility>

namespace sb {

// A Tag tells the owner which field was written (Owner::Changed(Tag)), where one field's write
// drops less than the others' do; without one the owner hears Changed().
template <class T, class Owner, class Tag = void>
class Tracked {
 public:
  explicit Tracked(Owner* owner, T value = T{}) : owner_(owner), value_(std::move(value)) {}
  Tracked(const Tracked&) = delete;
  Tracked& operator=(const Tracked& other) { return *this = other.value_; }

  Tracked& operator=(const T& value) {
    value_ = value;
    if constexpr (std::is_void_v<Tag>)
      owner_->Changed();
    else
      owner_->Changed(Tag{});
    return *this;
  }
  Tracked& operator+=(const T& delta) { return *this = value_ + delta; }
  Tracked& operator-=(const T& delta) { return *this = value_ - delta; }

  operator const T&() const { return value_; }
  const T& get() const { return value_; }
  friend bool operator==(const Tracked& a, const T& b) { return a.value_ == b; }

 private:
  // The owner itself may write without telling itself, where it knows what the write means.
  friend Owner;
  void SetQuietly(const T& value) { value_ = value; }

  Owner* owner_;
  T value_;
};

}  // namespace sb
