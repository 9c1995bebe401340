#pragma once
// Tweens as game code starts them: a text's alpha, a local x position, a local scale.
//   Tween::Alpha(label, 0.1f, 3).SetEase(Ease::Linear).OnComplete([this] { FadeFinished(); });
#include <functional>

#include "engine/tween_manager.h"

namespace sb {

class GameObject;
class Text;

class TweenHandle {
 public:
  TweenHandle(TweenManager& manager, uint32_t id) : manager_(manager), id_(id) {}
  TweenHandle& SetEase(Ease ease);
  TweenHandle& OnComplete(std::function<void()> callback);
  uint32_t id() const { return id_; }

 private:
  TweenManager& manager_;
  uint32_t id_;
};

class Tween {
 public:
  static TweenHandle Alpha(Text& text, float to, float seconds);
  static TweenHandle MoveLocalX(GameObject& object, float to, float seconds);
  static TweenHandle Scale(GameObject& object, Vec3 to, float seconds);
};

}  // namespace sb
