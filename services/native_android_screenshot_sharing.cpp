/*
 * Start ties the button to Share, which starts a routine that writes the screen to a PNG and then
 * hands that file with its text to the share sheet. Share raises the event itself, so listeners
 * learn of a request to share, not of a finished capture.
 */
#include "services/native_android_screenshot_sharing.h"

#include "platform/share_sheet.h"
#include "ui/ui_manger.h"
#include "engine/world.h"

namespace sb {

Event<>& NativeAndroidScreenshotSharing::ScreenShotShared() {
  static WorldLocal<Event<>> event;
  return *event;
}

std::filesystem::path NativeAndroidScreenshotSharing::CapturePath() { return DataFolders::Cache() / kFileName; }

void NativeAndroidScreenshotSharing::Start() {
  button->onClick.AddListener([this] { Share(); });
}

void NativeAndroidScreenshotSharing::Share() {
  StartCoroutine(TakeSSAndShare());
  ScreenShotShared().Raise();
}

Routine NativeAndroidScreenshotSharing::TakeSSAndShare() {
  // By the end of the frame everything in it has been drawn, so the picture is complete.
  co_await WaitForEndOfFrame();
  int width = static_cast<int>(Screen::Width()), height = static_cast<int>(Screen::Height());
  std::filesystem::path path = CapturePath();
  if (!InstalledScreenGrabber::Get().WriteScreenPng(path, width, height)) {
    Log::Warning("Share: the screen could not be captured to " + path.string());
    co_return;
  }
  std::string note = InstalledShareSheet::Get().Show(ShareRequest{{path}, subject, ShareText()});
  if (!note.empty())
    if (UiManger* ui = UiManger::Instance()) ui->ShowError(note);
}

}  // namespace sb
