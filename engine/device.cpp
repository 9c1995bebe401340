/*
 * Counts and logs each vibration, then passes it to the front end's handler if one is set; count
 * and handler share one WorldLocal record.
 */
#include "engine/device.h"

#include "engine/log.h"
#include "engine/world.h"

namespace sb {

namespace {
struct Motor {
  int vibrations = 0;
  std::function<void()> vibrator;
};

Motor& TheMotor() {
  static WorldLocal<Motor> motor;
  return *motor;
}
}  // namespace

void Device::Vibrate() {
  ++TheMotor().vibrations;
  Log::Info("Vibrate");
  if (TheMotor().vibrator) TheMotor().vibrator();
}

void Device::SetVibrator(std::function<void()> vibrator) { TheMotor().vibrator = std::move(vibrator); }

int Device::VibrationCount() { return TheMotor().vibrations; }

}  // namespace sb
