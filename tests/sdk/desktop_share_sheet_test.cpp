// Sharing on the desktop: a new picture file per share, the text on the clipboard, the player told.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/time.h"
#include "sdk/services/desktop_share_sheet.h"
#include "sdk/services/solid_screen_grabber.h"
#include "tests/engine/temp_folder.h"

namespace sb {
namespace {

// Shares one picture twice and checks the files saved, the message returned and the texts this
// clipboard collected. It appends instead of replacing, so repeated copies can be counted. The
// other tests look up the pictures folder with HOME pointing at a temporary folder, and read the
// header of a generated PNG byte by byte.
class RecordingClipboard final : public Clipboard {
 public:
  void SetText(const std::string& text) override { texts.push_back(text); }
  std::vector<std::string> texts;
};

TEST(DesktopShareSheetTest, EachShareIsANewFileInThePicturesFolderAndTheTextIsOnTheClipboard) {
  test::TempFolder temp;
  Time::Reset();
  // The test does not move the clock between the two shares, so their names cannot rely on a later
  // time.
  Time::SetWallClockStart(1700000000);
  std::filesystem::path shot = temp / "cache" / "shared img.png";
  SolidScreenGrabber grabber;
  ASSERT_TRUE(grabber.WriteScreenPng(shot, 40, 30));
  RecordingClipboard clipboard;
  DesktopShareSheet sheet(temp / "Pictures" / "Switchback", &clipboard, false);
  ShareRequest request{{shot}, "Switchback", "Beat me, https://example.test"};
  std::string first = sheet.Show(request);
  std::string second = sheet.Show(request);
  std::vector<std::filesystem::path> saved;
  for (const auto& e : std::filesystem::directory_iterator(temp / "Pictures" / "Switchback")) saved.push_back(e.path());
  ASSERT_EQ(saved.size(), 2u) << "nothing is overwritten";
  // Directory order is unspecified, but either file will do, as both come from the same shot.
  EXPECT_EQ(test::TempFolder::ReadText(saved[0]), test::TempFolder::ReadText(shot));
  EXPECT_EQ(first, "Saved to " + (temp / "Pictures" / "Switchback").string()) << "outside the home folder: the whole path";
  // The message names the folder and not the file, so it is the same for both shares.
  EXPECT_EQ(second, first);
  EXPECT_EQ(clipboard.texts, (std::vector<std::string>{"Beat me, https://example.test", "Beat me, https://example.test"}));
}

TEST(DesktopShareSheetTest, ThePicturesFolderComesFromTheUserDirsFile) {
  test::TempFolder temp;
  // Copied, because the setenv below may invalidate the pointer.
  std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
  const char* oldConfig = std::getenv("XDG_CONFIG_HOME");
  std::string savedConfig = oldConfig ? oldConfig : "";
  setenv("HOME", temp.Path().c_str(), 1);
  // With this unset, the settings are looked for in .config under HOME.
  unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(DesktopShareSheet::DefaultPicturesFolder(), temp / "Pictures" / "Switchback");
  std::filesystem::create_directories(temp / ".config");
  // The comment line is skipped and $HOME is expanded, so the result is Bilder in the temporary
  // folder with Switchback added.
  test::TempFolder::WriteText(temp / ".config" / "user-dirs.dirs", "# comment\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
  EXPECT_EQ(DesktopShareSheet::DefaultPicturesFolder(), temp / "Bilder" / "Switchback");
  setenv("HOME", oldHome.c_str(), 1);
  if (oldConfig) setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
}

TEST(SolidScreenGrabberTest, WritesAPngOfTheAskedSize) {
  std::string png = SolidScreenGrabber::EncodeSolidPng(3, 2, 1, 2, 3);
  // 8 signature bytes and a 25-byte IHDR chunk: length 4, type 4, data 13, checksum 4.
  ASSERT_GE(png.size(), 33u);
  EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  EXPECT_EQ(png.substr(12, 4), "IHDR");
  // Width 3 and height 2, high byte first. The explicit length keeps the leading zero bytes in the
  // string.
  EXPECT_EQ(png.substr(16, 8), std::string("\0\0\0\3\0\0\0\2", 8));
  EXPECT_EQ(png[24], 8) << "8 bits per channel";
  EXPECT_EQ(png[25], 2) << "RGB without alpha";
}

}  // namespace
}  // namespace sb
