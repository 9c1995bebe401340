#pragma once
// Odds and ends of the device that game code asks for.
#include <functional>

namespace sb {

class Device {
 public:
  // One default vibration; the desktop has no motor, so it is counted and logged.
  static void Vibrate();
  static int VibrationCount();
  // A front end with a motor (the browser's Vibration API) sets what Vibrate also does; null: nothing.
  static void SetVibrator(std::function<void()> vibrator);
  // Requests to release memory and unreferenced assets; nothing to do on this runtime.
  static void CollectGarbage() {}
  static void UnloadUnusedAssets() {}
};

}  // namespace sb
