#include "engine/device.h"

#include "engine/log.h"

namespace sb {

namespace {
int g_vibrations = 0;

std::function<void()>& Vibrator() {
  static std::function<void()> vibrator;
  return vibrator;
}
}

void Device::Vibrate() {
  ++g_vibrations;
  Log::Info("Vibrate");
  if (Vibrator()) Vibrator()();
}

void Device::SetVibrator(std::function<void()> vibrator) { Vibrator() = std::move(vibrator); }

int Device::VibrationCount() { return g_vibrations; }

}  // namespace sb
