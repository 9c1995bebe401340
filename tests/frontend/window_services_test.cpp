// The engagement screens in a real (hidden) window with the local backends: claiming the daily
// reward raises the balance on screen, the leaderboard lists two runs, and a share leaves the
// picture in the pictures folder and the text on the clipboard.
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cmath>
#include <fstream>
#include <memory>

#include "engine/ui_rect_transform.h"
#include "frontend/gl_screen_grabber.h"
#include "frontend/glfw_clipboard.h"
#include "frontend/scene_renderer.h"
#include "frontend/screen_capture.h"
#include "gameplay/player_script.h"
#include "progress/player_data.h"
#include "scene/game_session.h"
#include "services/daily_rewards.h"
#include "services/daily_rewards_interface.h"
#include "services/leaderboard_screen.h"
#include "services/native_android_screenshot_sharing.h"
#include "sim/sim_options.h"
#include "tests/frontend/window_fixture.h"
#include "ui/ui_manger.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/math.h"
#include "engine/scene.h"
#include "engine/ui_button.h"
#include "engine/ui_canvas.h"
#include "engine/ui_rect_transform.h"
#include "engine/ui_text.h"

namespace sb {
namespace {

namespace fs = std::filesystem;

// Plays a whole session through its own buttons, and checks both the state of the UI objects and
// the pixels drawn for them. SetUp prepares a save folder, a fixed clock and a private HOME, then
// starts the session; each test clicks or calls into a screen, runs some frames so that the result
// reaches the picture, and only then looks. The daily reward window is open at the first launch,
// so tests that need what lies behind it close it first.
class WindowServicesTest : public test::SessionWindowFixture {
 protected:
  void SetUp() override {
    SessionWindowFixture::SetUp();
    // A skip or a failed assertion in the base SetUp returns from that function only, so it has to
    // be asked about here before the folder and window are used.
    if (IsSkipped() || HasFatalFailure()) return;
    const char* home = std::getenv("HOME");
    // Copied into a string because the setenv below may invalidate the pointer that getenv
    // returned.
    oldHome = home ? home : "";
    setenv("HOME", folder.c_str(), 1);  // the pictures folder goes under it
    std::ofstream(folder / "prefs.json") << R"({"ints": {"HighestScore": 3}})";
    SessionConfig config;
    config.dataDir = folder / "data";
    config.cacheDir = folder / "cache";
    config.seed = 5;
    // A fixed start time makes the due reward and its countdown the same in every run.
    config.wallClockStart = *ParseLocalClock("2026-12-23T10:00:00");
    config.simulatedAds = false;  // no interstitial between the runs
    fs::create_directories(*config.dataDir);
    fs::copy_file(folder / "prefs.json", *config.dataDir / "prefs.json");
    // Comes last, so that the session finds HOME, the directories and the copied prefs already in
    // place.
    StartSession(config);
  }
  void TearDown() override {
    // The base class finishes first, while HOME still names the test's folder.
    SessionWindowFixture::TearDown();
    if (!oldHome.empty()) setenv("HOME", oldHome.c_str(), 1);
  }

  // Dark (text) pixels in a band round the middle of a label on screen.
  // Dark pixels within halfWidth window pixels of the label's centre.
  int InkIn(const Text* label, int halfWidth = 120) const {
    Vec2 centre = ScreenPointOf(label->gameObject());
    int ink = 0;
    // The box is 25 rows high and, at the default halfWidth, up to 240 columns wide. Columns are
    // clamped to the window, since an x outside it would index into a neighbouring row.
    for (int y = int(centre.y) - 12; y <= int(centre.y) + 12; ++y)
      for (int x = std::max(0, int(centre.x) - halfWidth); x < std::min(width, int(centre.x) + halfWidth); ++x) {
        const uint8_t* p = &pixels[(size_t(y) * width + size_t(x)) * 4];
        // Adds 1 for a pixel whose channels sum to less than 400 of 765: grey 120 (360) counts,
        // grey 140 (420) does not. Alpha is ignored.
        ink += p[0] + p[1] + p[2] < 400;
      }
    return ink;
  }
  // A run that scores `score` and ends, then the retry.
  void PlayRun(int score) {
    Click(UiManger::Instance()->playButton);
    Frame(InputFrame{.keyTap = true});
    // Written straight into the player, so the run need not earn its score.
    PlayerScript::Instance()->ScoreNum = score;
    // After the one tap nothing steers, and the run is left to end by itself. The cap of 600
    // frames keeps a run that goes on from hanging the test; the assertion below reports it
    // instead.
    for (int i = 0; i < 600 && !PlayerScript::Instance()->isDead; ++i) Frame();
    ASSERT_TRUE(PlayerScript::Instance()->isDead);
    Frames(30);
    Click(UiManger::Instance()->retryButton);
    Frames(3);
  }
  static DailyRewardsInterface* Daily() { return DailyRewards::instance()->GetComponent<DailyRewardsInterface>(); }

  GlfwClipboard clipboard;
  GlScreenGrabber grabber;
  // Both installs are declared after the objects they install and are therefore destroyed before
  // them. Keep this order.
  ScopedInstall<InstalledClipboard, GlfwClipboard> clipboardInstalled{clipboard};
  ScopedInstall<InstalledScreenGrabber, GlScreenGrabber> grabberInstalled{grabber};
  std::string oldHome;
};

TEST_F(WindowServicesTest, ClaimingTheDailyRewardRaisesTheBalanceOnScreen) {
  Frames(3);
  ASSERT_TRUE(Daily()->canvas->gameObject().activeSelf()) << "a first launch has day 1 due";
  SavePng("sb_window_daily_open.png");
  Text* balance = UiManger::Instance()->diamondScoreText;
  EXPECT_EQ(balance->text, "Diamonds : 0");
  Click(Daily()->buttonClaim);
  Frames(3);
  SavePng("sb_window_daily_claimed.png");
  EXPECT_EQ(Daily()->textReward->text, "You got 10 Diamonds!");
  EXPECT_GT(InkIn(Daily()->textReward), 50) << "the claimed reward is drawn";
  Click(Daily()->buttonCloseReward);
  Frames(3);
  SavePng("sb_window_daily_countdown.png");
  // rfind at position 0 means "starts with". The last digit of the seconds is left open because
  // some frames have passed since the claim.
  EXPECT_EQ(Daily()->textTimeDue->text.rfind("Come back in 23:59:5", 0), 0u) << Daily()->textTimeDue->text;
  Click(Daily()->buttonClose);
  Frames(3);
  SavePng("sb_window_daily_closed.png");
  EXPECT_EQ(balance->text, "Diamonds : 10");
  EXPECT_EQ(UiManger::Instance()->mainMenuDiamond->text, "") << "one balance line";
  EXPECT_EQ(UiManger::Instance()->HighLabel->text, "10");
  EXPECT_EQ(PlayerData::Instance()->Data().diamonds, 10u);
  // A label can hold the right text and still be hidden, so its pixels are checked as well.
  EXPECT_GT(InkIn(balance), 50) << "the balance label is drawn, no longer covered";
}

TEST_F(WindowServicesTest, TheLeaderboardListsBothRuns) {
  Frames(3);
  // The daily window has to go before PlayRun can click the play button.
  Click(Daily()->buttonCloseWindow);
  PlayRun(7);
  PlayRun(3);
  Button* open = session->scene().FindObjectByName("LeaderboardButton")->GetComponent<Button>();
  ASSERT_TRUE(open->gameObject().activeInHierarchy()) << "signed in as the desktop user";
  Click(open);
  Frames(3);
  SavePng("sb_window_leaderboard.png");
  auto* screen = session->scene().FindObjectOfType<LeaderboardScreen>();
  ASSERT_TRUE(screen->panel->activeSelf());
  EXPECT_EQ(screen->rows[0].score->text, "7");
  EXPECT_EQ(screen->rows[1].score->text, "3");
  // Only two runs were played, so the third row must stay blank.
  EXPECT_EQ(screen->rows[2].score->text, "");
  EXPECT_EQ(screen->playerBestText->text, "Your best: 7   Rank: 1");
  EXPECT_GT(InkIn(screen->rows[0].player, 50), 30);
  EXPECT_GT(InkIn(screen->rows[1].player, 50), 30);
  // The empty row shows that the background adds no dark pixels of its own, which gives the counts
  // of the two rows above their meaning.
  EXPECT_EQ(InkIn(screen->rows[2].player, 50), 0);
}

TEST_F(WindowServicesTest, TheLeaderboardCardSetsBothBoardsSideBySideWithNamesAsWritten) {
  Frames(3);
  Click(Daily()->buttonCloseWindow);
  auto* screen = session->scene().FindObjectOfType<LeaderboardScreen>();
  LeaderboardPage page;
  // The page is built by hand and handed to Present, so neither runs nor a server are needed. The
  // names hold letters outside ASCII to exercise the font.
  page.top = {{1, "Zo\u00eb", 120, 1766000000}, {2, "\u0141ukasz", 95, 1766000000}};
  page.playerBest = page.top[0];
  page.globalShown = true;
  page.globalTop = {{1, "Ana\u00efs", 480, 0}, {2, "\u0160imon", 300, 0}};
  screen->Present(page);
  Frames(30);  // the card has grown in
  SavePng("sb_window_leaderboard_both.png");
  const Rect card = Named("LeaderboardPanel")->Find("Card")->GetComponent<RectTransform>()->CanvasRect();
  // All the spans compared below are in canvas units, like the card, so the window's size does not
  // enter into it.
  const float middle = card.x + card.width / 2;
  auto span = [](const Text* t) { return t->GetComponent<RectTransform>()->CanvasRect(); };
  for (size_t i = 0; i < 2; ++i) {
    const Rect local = span(screen->rows[i].player), localScore = span(screen->rows[i].score);
    const Rect global = span(screen->globalRows[i].player), globalScore = span(screen->globalRows[i].score);
    EXPECT_LE(localScore.x + localScore.width, middle) << "this machine's board on the left";
    EXPECT_GE(global.x, middle) << "the server's on the right";
    EXPECT_GE(local.x, card.x);
    EXPECT_LE(globalScore.x + globalScore.width, card.x + card.width);
    // Readable rows: names of at least 40 canvas units, drawn; each column half the card.
    EXPECT_GE(screen->rows[i].player->fontSize, 40.0f);
    EXPECT_GT(InkIn(screen->rows[i].player, 60), 30) << screen->rows[i].player->text;
    EXPECT_GT(InkIn(screen->globalRows[i].player, 60), 30) << screen->globalRows[i].player->text;
    // From the left edge of the local names to the right edge of the global scores: on a card 1000
    // units wide, at least 850.
    EXPECT_GE(globalScore.x + globalScore.width - local.x, card.width * 0.85f);
  }

  page.globalShown = false;  // no server: this machine's board alone, in the middle
  screen->Present(page);
  Frames(2);
  const Rect alone = span(screen->rows[0].player), aloneScore = span(screen->rows[0].score);
  // The midpoint between the name's left edge and the score's right edge may be off by a twentieth
  // of the card. With the middle at 600 on a card 1000 wide, a row from 300 to 900 gives 600, and
  // 550 to 650 would pass.
  EXPECT_NEAR((alone.x + aloneScore.x + aloneScore.width) / 2, middle, card.width * 0.05f);
}

TEST_F(WindowServicesTest, SharingLeavesThePictureInThePicturesFolder) {
  Frames(3);
  auto* sharing = session->scene().FindObjectOfType<NativeAndroidScreenshotSharing>();
  Click(sharing->button);
  Frames(30);  // the banner has popped in
  SavePng("sb_window_shared.png");
  fs::path cached = folder / "cache" / "shared img.png";
  ASSERT_TRUE(fs::exists(cached));
  std::vector<fs::path> pictures;
  // HOME points at the test's folder, so the picture lands here. The directory is listed because
  // the file's name is not assumed.
  for (const auto& e : fs::directory_iterator(folder / "Pictures" / "Switchback")) pictures.push_back(e.path());
  ASSERT_EQ(pictures.size(), 1u);
  std::ifstream png(pictures[0], std::ios::binary);
  // 24 bytes reach just past the size in a PNG: an 8-byte signature, the IHDR chunk's length and
  // type, then width at byte 16 and height at byte 20.
  std::string header(24, '\0');
  png.read(header.data(), 24);
  // PNG numbers are big-endian: 00 00 05 00 is 5 << 8 = 1280. The casts to uint8_t keep bytes of
  // 128 and more from turning negative where char is signed.
  auto word = [&](size_t i) { return (uint8_t(header[i]) << 24) | (uint8_t(header[i + 1]) << 16) | (uint8_t(header[i + 2]) << 8) | uint8_t(header[i + 3]); };
  EXPECT_EQ(word(16), uint32_t(width));
  EXPECT_EQ(word(20), uint32_t(height));
  // GLFW owns the returned string, so it is neither freed nor kept here.
  const char* text = glfwGetClipboardString(nullptr);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::string(text), sharing->ShareText());
  EXPECT_EQ(UiManger::Instance()->erroText->text, "Saved to ~/Pictures/Switchback") << "the banner says where";
  EXPECT_FALSE(Daily()->canvas->gameObject().activeSelf()) << "sharing closed the daily window over the game";
  // The banner's plate, just inside its lower edge, under the title's letters.
  GameObject* banner = UiManger::Instance()->errorRoot;
  Rect plate = banner->GetComponent<RectTransform>()->CanvasRect();
  Canvas* canvas = banner->GetComponentInParent<Canvas>();
  // Canvas y grows upwards, so plate.y is the lower edge and adding 12 moves inside the plate.
  // CanvasToScreen turns the point into the window position that Pixel takes.
  Vec2 at = canvas->CanvasToScreen({plate.x + plate.width / 2, plate.y + 12});
  const uint8_t* p = Pixel(at);
  // Each channel may differ by at most 11, so red passes from 59 to 81.
  EXPECT_TRUE(std::abs(p[0] - 70) < 12 && std::abs(p[1] - 70) < 12 && std::abs(p[2] - 80) < 12)
      << "banner drawn at " << at.x << "," << at.y << ": " << int(p[0]) << " " << int(p[1]) << " " << int(p[2]);
}

}  // namespace
}  // namespace sb
