#pragma once
// A button fires on release over the button that was pressed. Actions wired in the scene are kept
// apart from those added at run time, so removing the run-time ones leaves the scene's.
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/component.h"

namespace sb {

class ButtonClickedEvent {
 public:
  using Action = std::function<void()>;
  // Scene wiring (what an editor would store with the button).
  void AddPersistentListener(Action a) { persistent_.push_back(std::move(a)); }
  void AddListener(Action a) { runtime_.push_back(std::move(a)); }
  void RemoveAllListeners() { runtime_.clear(); }
  void Invoke();
  size_t RuntimeListenerCount() const { return runtime_.size(); }

 private:
  std::vector<Action> persistent_, runtime_;
};

// The key that presses a button while it is the one on top: Space or Enter press a panel's way on
// (Play, Retry), Escape its way out (Close).
enum class ButtonKey : uint8_t { None, Confirm, Back };

class Button : public Component {
 public:
  ButtonClickedEvent onClick;
  bool interactable = true;
  ButtonKey key = ButtonKey::None;
  // Held down by the pointer right now (drawn darker).
  bool pressed() const { return pressed_; }
  // What a click does: the scene's actions, then the run-time ones.
  void Click();

 protected:
  Button* AsButton() final { return this; }

 private:
  friend class EventSystem;
  bool pressed_ = false;
};

}  // namespace sb
