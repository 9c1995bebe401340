#pragma once
// The single-instance base of the daily reward calendar: its clock (set from the local wall clock,
// advanced by whole milliseconds of each frame, set right again on resume) and its survival across
// scene loads.
#include <cmath>
#include <cstdio>
#include <string>

#include "platform/engine.h"
#include "services/local_date_time.h"
#include "engine/world.h"

namespace sb {

template <class T>
class DailyRewardsCore : public Component {
 public:
  bool isSingleton = true;
  std::string errorMessage;
  bool isErrorConnect = false;
  LocalDateTime now = LocalDateTime::MinValue();
  int32_t maxRetries = 3;
  Event<bool, const std::string&> onInitialize;
  bool isInitialized = false;
  static WorldLocal<Ref<T>> _instance;

  // The calendar: the recorded one, else the scene's, else a new object made for it.
  static T* instance() {
    Ref<T>& cached = *_instance;
    if (cached || !Scene::HasCurrent()) return cached.get();
    Scene& scene = Scene::Current();
    if (T* found = scene.FindObjectOfType<T>()) {
      cached = found;
    } else {
      GameObject* object = scene.CreateObject(T::kObjectName);
      cached = object->template AddComponent<T>();
    }
    return cached.get();
  }

  virtual void TickTime() {
    if (!isInitialized) return;
    now += TimeSpan::FromMilliseconds(std::llround(Time::UnscaledDeltaTime() * 1000.0));
  }

  void InitializeDate() {
    now = LocalDateTime::FromUnixSeconds(Time::WallClockSeconds());
    isInitialized = true;
  }
  void RefreshTime() { now = LocalDateTime::FromUnixSeconds(Time::WallClockSeconds()); }

  static std::string GetFormattedTime(TimeSpan span) {
    return TwoDigits(span.Hours()) + ":" + TwoDigits(span.Minutes()) + ":" + TwoDigits(span.Seconds());
  }

 protected:
  void Awake() override {
    if (isSingleton) scene().DontDestroyOnLoad(&gameObject());
    Ref<T>& cached = *_instance;
    if (!cached)
      cached = static_cast<T*>(this);
    else if (cached.get() != this)
      scene().Destroy(&gameObject());
  }

  void OnApplicationPause(bool paused) override {
    if (!paused) RefreshTime();
  }

  // A copy made by a later scene load, removing itself.
  bool IsDiscardedCopy() const { return _instance->get() != this; }

 private:
  // At least two digits, with the sign of a negative component in front.
  static std::string TwoDigits(int value) {
    char text[16];
    std::snprintf(text, sizeof text, value < 0 ? "-%02d" : "%02d", value < 0 ? -value : value);
    return text;
  }
};

template <class T>
WorldLocal<Ref<T>> DailyRewardsCore<T>::_instance;

}  // namespace sb
