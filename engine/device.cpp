#include "engine/device.h"

#include "engine/log.h"

namespace sb {

namespace {
int g_vibrations = 0;
}

void Device::Vibrate() {
  ++g_vibrations;
  Log::Info("Vibrate");
}

int Device::VibrationCount() { return g_vibrations; }

}  // namespace sb
