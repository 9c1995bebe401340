// The simulated advert on screen: it holds the game's time and input and pauses the music while
// it counts down in real frame time; Skip before the end, Close after it.
#include <gtest/gtest.h>

#include <optional>

#include "engine/assets.h"
#include "engine/audio.h"
#include "engine/input.h"
#include "engine/time.h"
#include "engine/ui_button.h"
#include "engine/ui_text.h"
#include "scene/ads_layout.h"
#include "scene/game_session.h"
#include "sdk/ads/ad_screen.h"
#include "tests/engine/scene_fixture.h"
#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/scene.h"

namespace sb::test {
namespace {

// What the game sees of time and taps while the advert is up.
class GameProbe : public Component {
 public:
  float gameSeconds = 0;
  int taps = 0;

 protected:
  void Update() override {
    gameSeconds += Time::DeltaTime();
    taps += Input::TapBegan();
  }
};

class AdScreenTest : public SceneFixture {
 protected:
  // The music plays before the advert opens, so that there is something to pause. The advert lasts
  // three seconds and its callback stores the result in the fixture.
  void SetUp() override {
    probe = scene.CreateObject("Game")->AddComponent<GameProbe>();
    music = scene.CreateObject("Music")->AddComponent<AudioSource>();
    music->SetClip(std::make_shared<AudioClip>(AudioClip{"music", Assets::Path("sounds/background.wav").string()}));
    music->SetLoop(true);
    music->Play();
    screen = AdScreen::Open(AdScreenTemplate());
    screen->Begin("Placement \"rewardedVideo\"", 3, std::nullopt, [this](ShowResult r) { result = r; });
  }
  // Closing the scene can still call the advert's callback, which writes to result, so it happens
  // while the fixture's members exist. The hold on game time is static and could otherwise carry
  // over into the next test.
  void TearDown() override {
    scene.Close();
    Time::SetGameHeld(false);
  }
  // A click takes two frames, press then release, both aimed at the place the button had before
  // the first.
  void Click(Button* b) {
    Vec2 at = ScreenPointOf(b->gameObject());
    Frame(InputFrame::PressAt(at));
    Frame(InputFrame::ReleaseAt(at));
  }
  // Rounds to the nearest frame, since the division may land just under a whole number: 1 s at a
  // dt of 0.1 is 10 frames.
  void Seconds(float s) { Frames(static_cast<int>(s / dt + 0.5f)); }

  GameProbe* probe = nullptr;
  AudioSource* music = nullptr;
  AdScreen* screen = nullptr;
  std::optional<ShowResult> result;
};

TEST_F(AdScreenTest, CountsDownOverTheHeldGameAndClosesWithTheReward) {
  EXPECT_TRUE(music->isPaused());
  EXPECT_EQ(screen->countdownText->text, "3");
  InputFrame tap;
  tap.keyTap = true;
  Frame(tap);
  Seconds(1);
  // With a dt of 0.1 the tap's frame and the second make 1.1 s; the 1.9 s left are shown rounded
  // up, as 2.
  EXPECT_EQ(screen->countdownText->text, "2");
  EXPECT_TRUE(screen->skipButton->gameObject().activeSelf());
  EXPECT_FALSE(screen->closeButton->gameObject().activeSelf());
  Seconds(2);
  EXPECT_FALSE(screen->skipButton->gameObject().activeSelf());
  EXPECT_TRUE(screen->closeButton->gameObject().activeSelf());
  EXPECT_FALSE(result) << "waits for the player";
  Click(screen->closeButton);
  EXPECT_EQ(result, ShowResult::Finished);
  EXPECT_EQ(probe->gameSeconds, 0.0f);
  EXPECT_EQ(probe->taps, 0);
  EXPECT_FALSE(Time::GameHeld());
  EXPECT_FALSE(music->isPaused());
  EXPECT_TRUE(music->isPlaying());
  Frame();
  EXPECT_GT(probe->gameSeconds, 0.0f);
}

TEST_F(AdScreenTest, SkipEndsItEarlyWithoutTheReward) {
  Seconds(1);
  Click(screen->skipButton);
  EXPECT_EQ(result, ShowResult::Skipped);
  EXPECT_FALSE(Time::GameHeld());
  // The advert has to let go of the game at once, but its object is looked for only after another
  // frame.
  Frame();
  EXPECT_EQ(scene.FindObjectOfType<AdScreen>(), nullptr);
}

TEST_F(AdScreenTest, TakenAwayWithItsSceneItCountsAsSkipped) {
  // TearDown closes the scene again, so Close has to bear a second call.
  scene.Close();
  EXPECT_EQ(result, ShowResult::Skipped);
  EXPECT_FALSE(Time::GameHeld());
}

}  // namespace
}  // namespace sb::test
