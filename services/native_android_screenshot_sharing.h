#pragma once
// The share button: at the end of the frame the screen goes to "shared img.png" in the cache
// folder, which is handed to the share sheet with a subject and the message followed by the link.
#include <filesystem>
#include <string>

#include "engine/component.h"
#include "engine/event.h"
#include "engine/routine.h"
#include "engine/ui_button.h"

namespace sb {

class NativeAndroidScreenshotSharing : public Component {
 public:
  Button* button = nullptr;
  std::string subject;
  std::string message;
  std::string url;
  static Event<>& ScreenShotShared();

  static constexpr const char* kFileName = "shared img.png";
  static std::filesystem::path CapturePath();
  // The shared text: the message, ", " and the link.
  std::string ShareText() const { return message + ", " + url; }

  void Share();
  Routine TakeSSAndShare();

 protected:
  void Start() override;
};

}  // namespace sb
