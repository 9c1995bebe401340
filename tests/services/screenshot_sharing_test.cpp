// Sharing from the main menu in the real scene: a grabber that writes a plain PNG stands in for
// the window's framebuffer, and a recording share sheet for the desktop's.
#include <gtest/gtest.h>

#include "engine/screen.h"
#include "sdk/services/fake_share_sheet.h"
#include "sdk/services/solid_screen_grabber.h"
#include "services/native_android_screenshot_sharing.h"
#include "tests/support/game_fixture.h"
#include "ui/ui_manger.h"
#include "engine/data_folders.h"
#include "engine/event.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "engine/settings.h"

namespace sb::test {
namespace {

// Width and height from a PNG's header.
std::pair<uint32_t, uint32_t> PngSize(const std::string& png) {
  // Reads four bytes from i on as one big-endian number, the byte order of PNG. Each char passes
  // through uint8_t first, since a signed char of 0x80 or more would widen with its upper bits set
  // and spoil the result. The bytes 00 00 02 1C give 2 * 256 + 28 = 540.
  auto at = [&](size_t i) {
    return static_cast<uint32_t>(static_cast<uint8_t>(png[i])) << 24 | static_cast<uint32_t>(static_cast<uint8_t>(png[i + 1])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(png[i + 2])) << 8 | static_cast<uint8_t>(png[i + 3]);
  };
  // The width starts at byte 16 and the height at byte 20, so 24 bytes are the least that at(20)
  // can read without leaving the string. The letters PNG are bytes 1 to 3 of the signature.
  if (png.size() < 24 || png.compare(1, 3, "PNG") != 0) return {0, 0};
  return {at(16), at(20)};
}

class ScreenshotSharingTest : public RunFixture {
 protected:
  void SetUp() override {
    Screen::SetSize(540, 960);
    RunFrames(2);
    // The tests look for "shared img.png" in the cache folder set here.
    DataFolders::Configure(DataDir(), temp / "cache");
    shareToken = NativeAndroidScreenshotSharing::ScreenShotShared().Subscribe([this] { ++shared; });
  }
  // The event is reached through a static call and outlives the fixture, so a handler left
  // subscribed would later run with a dangling this. The screen size is put back for the tests
  // that follow.
  void TearDown() override {
    NativeAndroidScreenshotSharing::ScreenShotShared().Unsubscribe(shareToken);
    Screen::SetSize(1080, 1920);
  }
  static NativeAndroidScreenshotSharing* Sharing() { return Scene::Current().FindObjectOfType<NativeAndroidScreenshotSharing>(); }

  FakeShareSheet sheet;
  SolidScreenGrabber grabber;
  // The two installs are declared after sheet and grabber because members are destroyed in reverse
  // order: the installs go first, while the fakes they refer to still exist.
  ScopedInstall<InstalledShareSheet, FakeShareSheet> sheetInstalled{sheet};
  ScopedInstall<InstalledScreenGrabber, SolidScreenGrabber> grabberInstalled{grabber};
  EventToken shareToken;
  int shared = 0;
};

TEST_F(ScreenshotSharingTest, OnePressSharesTheScreenAtItsPixelSizeWithTextAndLink) {
  sheet.answer = "Picture saved";
  ClickButton(Sharing()->button);
  EXPECT_EQ(shared, 1);
  ASSERT_EQ(sheet.requests.size(), 1u);
  const ShareRequest& request = sheet.requests[0];
  std::filesystem::path file = temp / "cache" / "shared img.png";
  EXPECT_EQ(request.files, std::vector<std::filesystem::path>{file});
  EXPECT_EQ(PngSize(TempFolder::ReadText(file)), std::make_pair(540u, 960u));
  EXPECT_EQ(request.subject, Sharing()->subject);
  EXPECT_EQ(request.text, Sharing()->message + ", " + Settings::Get("storePageUrl"));
  EXPECT_EQ(Ui()->erroText->text, "Picture saved");
}

TEST_F(ScreenshotSharingTest, AnEmptyMessageLeavesTheCommaAndTheLink) {
  Sharing()->message = "";
  Sharing()->url = "https://example.test/store";
  ClickButton(Sharing()->button);
  ASSERT_EQ(sheet.requests.size(), 1u);
  EXPECT_EQ(sheet.requests[0].text, ", https://example.test/store");
}

TEST_F(ScreenshotSharingTest, TheEventFiresAtThePressBeforeTheCapture) {
  Sharing()->Share();
  EXPECT_EQ(shared, 1);
  EXPECT_EQ(grabber.grabs, 0) << "the capture waits for the end of the frame";
  Sharing()->Share();
  RunFrame();
  EXPECT_EQ(grabber.grabs, 2);
  EXPECT_EQ(sheet.requests.size(), 2u) << "two presses, two share requests";
}

TEST_F(ScreenshotSharingTest, NoScreenToCaptureMeansNoShareSheet) {
  // Takes away the fixture's grabber. The event still fires, as it does not depend on the capture,
  // but the share sheet must not open without a picture.
  InstalledScreenGrabber::Install(nullptr);
  Sharing()->Share();
  RunFrame();
  EXPECT_EQ(shared, 1);
  EXPECT_TRUE(sheet.requests.empty());
  EXPECT_TRUE(log.Has(LogLevel::Warning, {"shared img.png"}));
}

}  // namespace
}  // namespace sb::test
