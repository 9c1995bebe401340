// An advert's Skip and Close lie where no button of the panel beneath it does, at every window
// shape a player may have: a press meant for Play or Retry, made just as an advert opens, does
// not end the advert instead.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/game_object.h"
#include "engine/scene.h"
#include "engine/screen.h"
#include "engine/transform.h"
#include "engine/ui_button.h"
#include "engine/ui_canvas.h"
#include "engine/ui_rect_transform.h"
#include "gameplay/player_script.h"
#include "scene/ads_layout.h"
#include "sdk/ads/ad_screen.h"
#include "tests/support/game_fixture.h"
#include "ui/ui_manger.h"

namespace sb::test {
namespace {

struct Shape {
  const char* name;
  float width, height;
};

void PrintTo(const Shape& s, std::ostream* out) { *out << s.name; }

// A UI object's rectangle in window pixels, whichever canvas it hangs from.
Rect PixelRect(const GameObject& o) {
  const Canvas* canvas = o.GetComponentInParent<Canvas>();
  const Rect r = o.GetComponent<RectTransform>()->CanvasRect();
  const float s = canvas->ScaleFactor();
  return {r.x * s, r.y * s, r.width * s, r.height * s};
}

bool Overlap(Rect a, Rect b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

class AdvertButtonsTest : public RunFixture, public testing::WithParamInterface<Shape> {
 protected:
  void SetUp() override {
    WriteSaveFile(R"({"diamonds": 10})");
    WriteBestScore(5);
    StartSession();
    Screen::SetSize(GetParam().width, GetParam().height);
    RunFrames(30);
  }

  // Opens an advert's panel over what is on screen now and checks its two buttons against every
  // button showing beneath.
  void ExpectAnswersClearOfButtons(const char* panel) {
    std::vector<Button*> beneath;
    Session().scene().FindObjectsOfType(beneath);
    auto* screen = Session().scene().Instantiate(AdScreenTemplate())->GetComponentInChildren<AdScreen>();
    int checked = 0;
    for (Button* b : beneath) {
      if (!b->gameObject().activeInHierarchy()) continue;
      ++checked;
      for (Button* answer : {screen->skipButton, screen->closeButton})
        EXPECT_FALSE(Overlap(PixelRect(answer->gameObject()), PixelRect(b->gameObject())))
            << panel << ": " << answer->gameObject().name << " over " << b->gameObject().name;
    }
    EXPECT_GT(checked, 0) << panel << ": no button to check";
    Session().scene().Destroy(&screen->gameObject());
    RunFrame();
  }
};

TEST_P(AdvertButtonsTest, SkipAndCloseLieClearOfEveryPanelsButtons) {
  ExpectAnswersClearOfButtons("main menu");
  ClickButton(Ui()->shopButton);
  RunFrames(60);  // grown to full size
  ExpectAnswersClearOfButtons("shop");
  ClickButton(Session().scene().FindObjectByName("ShopPanel")->Find("Card/CloseButton")->GetComponent<Button>());
  RunFrames(30);
  ClickButton(Session().scene().FindObjectByName("DailyRewardButton")->GetComponent<Button>());
  RunFrames(60);
  ExpectAnswersClearOfButtons("daily reward");
  ClickButton(Session().scene().FindObjectByName("ButtonCloseWindow")->GetComponent<Button>());
  RunFrames(30);
  PressPlay();
  RunFrames(30);
  Transform& ball = Player()->transform();
  ball.SetPosition(ball.position() + Vec3{6, 0, 6});
  ASSERT_TRUE(RunUntilDead(120));
  RunFrames(60);
  ExpectAnswersClearOfButtons("game over");
}

INSTANTIATE_TEST_SUITE_P(Shapes, AdvertButtonsTest,
                         testing::Values(Shape{"Phone540x960", 540, 960}, Shape{"PhoneSideways915x412", 915, 412},
                                         Shape{"Window1280x720", 1280, 720}, Shape{"Desktop1920x1080", 1920, 1080},
                                         Shape{"Square1000x1000", 1000, 1000}),
                         [](const auto& c) { return std::string(c.param.name); });

}  // namespace
}  // namespace sb::test
