#pragma once
// Tweens of a text's alpha, a local x position and a local scale. They advance with game time,
// keep running when their object is switched off, and are dropped when it is destroyed.
// A completion callback runs after the tween is finished and may start the next one.
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/math.h"
#include "engine/ref.h"

namespace sb {

class GameObject;
class Text;

enum class Ease { Linear, InOutBounce };
// The easing a tween has unless one is chosen: the curve library's own default, linear.
constexpr Ease kDefaultEase = Ease::Linear;

enum class TweenProperty { Alpha, LocalX, Scale };

class TweenManager {
 public:
  using Callback = std::function<void()>;

  uint32_t Add(TweenProperty property, Object* target, Vec3 from, Vec3 to, float seconds);
  void SetEase(uint32_t id, Ease ease);
  void SetOnComplete(uint32_t id, Callback callback);
  void Advance(float dt);
  void Clear();
  size_t ActiveCount() const;
  size_t ActiveCountOn(const Object* target) const;
  static float Evaluate(Ease ease, float t);

 private:
  struct Tween {
    uint32_t id = 0;
    TweenProperty property = TweenProperty::Alpha;
    Ref<Object> target;
    Object* raw = nullptr;
    Vec3 from, to;
    float duration = 0;
    double elapsed = 0;  // summed in double: 30 float steps of 0.1 s fall short of 3 s
    Ease ease = kDefaultEase;
    Callback onComplete;
    bool live = false;
    bool fresh = false;  // added during the current pass
  };
  Tween* FindTween(uint32_t id);

  std::vector<Tween> tweens_;
  uint32_t lastId_ = 0;
  bool advancing_ = false;
  bool addedWhileAdvancing_ = false;  // some tween is marked fresh
};

}  // namespace sb
