// Text as the window draws it: a message with a line break shows as two lines of letters in the
// message banner, not as one line with a "?" where the break was.
#include <gtest/gtest.h>

#include <vector>

#include "engine/ui_canvas.h"
#include "engine/ui_rect_transform.h"
#include "engine/ui_text.h"
#include "sim/sim_options.h"
#include "tests/frontend/window_fixture.h"
#include "ui/ui_manger.h"
#include "engine/game_object.h"
#include "engine/transform.h"

namespace sb {
namespace {

class WindowTextTest : public test::SessionWindowFixture {
 protected:
  void SetUp() override {
    SessionWindowFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    SessionConfig config;
    config.dataDir = folder;
    config.seed = 5;
    config.wallClockStart = *ParseLocalClock("2026-12-23T10:00:00");
    config.simulatedAds = false;
    StartSession(config);
  }
  // Screen rows (top-left origin) of a UI object's rectangle.
  void Rows(const GameObject& o, int& x0, int& y0, int& x1, int& y1) const {
    const Transform* t = &o.transform;
    while (t->parent()) t = t->parent();
    const float s = t->gameObject().GetComponent<Canvas>()->ScaleFactor();
    const Rect r = o.GetComponent<RectTransform>()->CanvasRect();
    x0 = int(r.x * s), x1 = int((r.x + r.width) * s);
    y0 = int(height - (r.y + r.height) * s), y1 = int(height - r.y * s);
  }
  // Runs of rows holding any pale letter pixel: one run per line of text.
  int LinesOfLetters(const GameObject& label) const {
    int x0, y0, x1, y1;
    Rows(label, x0, y0, x1, y1);
    int runs = 0;
    bool inRun = false;
    for (int y = std::max(y0, 0); y < std::min(y1, height); ++y) {
      bool letters = false;
      for (int x = std::max(x0, 0); x < std::min(x1, width) && !letters; ++x) {
        const uint8_t* p = Pixel({float(x), float(y)});
        letters = p[0] > 200 && p[1] > 200 && p[2] > 200;
      }
      runs += letters && !inRun;
      inRun = letters;
    }
    return runs;
  }
};

TEST_F(WindowTextTest, TheRewardMessageShowsAsTwoLinesInTheBanner) {
  Frames(3);
  UiManger* ui = UiManger::Instance();
  ui->ShowError("\"Congratulations\"\nYou have been rewarded\" 30 Diamond");
  Frames(40);  // popped in
  SavePng("sb_window_reward_message.png");
  ASSERT_TRUE(ui->errorRoot->activeInHierarchy());
  EXPECT_EQ(LinesOfLetters(ui->erroText->gameObject()), 2);

  // Measured as drawn: two lines, each within the label's width.
  int x0, y0, x1, y1;
  Rows(ui->erroText->gameObject(), x0, y0, x1, y1);
  const float px = float(y1 - y0) * ui->erroText->fontSize / ui->erroText->GetComponent<RectTransform>()->sizeDelta.y;
  std::vector<std::string_view> lines;
  renderer.TextFont().BreakLines(ui->erroText->text, px, float(x1 - x0), lines);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "\"Congratulations\"");
  EXPECT_EQ(lines[1], "You have been rewarded\" 30 Diamond");
  for (std::string_view line : lines) EXPECT_LE(renderer.TextFont().Measure(line, px), float(x1 - x0));
}

}  // namespace
}  // namespace sb
