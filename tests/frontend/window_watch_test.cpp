// A ranked run watched in the window at every shape a player may have: BACK and the caption sit
// in a band along the top, and the run is drawn beneath it, so none of the run's own text (its
// diamonds, its score, its buttons) lies under the band. SWITCHBACK_SCREENSHOTS=DIR keeps a
// picture of each shape there.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "engine/input_frame.h"
#include "engine/ui_button.h"
#include "engine/world.h"
#include "frontend/scene_renderer.h"
#include "frontend/screen_capture.h"
#include "frontend/watch_view.h"
#include "replay/replay_format.h"
#include "replay/replay_recorder.h"
#include "tests/frontend/window_fixture.h"
#include "ui/ui_manger.h"

namespace sb {
namespace {

using test::Shape;

class WindowWatchTest : public test::SessionWindowFixture, public testing::WithParamInterface<Shape> {
 protected:
  WindowWatchTest() {
    windowWidth = GetParam().width;
    windowHeight = GetParam().height;
  }

  // The start of a run played here: Play pressed, and a second of the run.
  std::string RecordedRun() {
    WriteReturningPlayer(120, 57);
    SessionConfig config = PlayerConfig();
    config.simulatedAds = false;  // nothing full-screen over the run
    ReplayRecorder recorder;
    recorder.Attach(config);
    StartSession(config);
    const Vec2 play = ScreenPointOf(UiManger::Instance()->playButton->gameObject());
    recorder.Frame(*session, 1 / 60.f, InputFrame::PressAt(play));
    recorder.Frame(*session, 1 / 60.f, InputFrame::ReleaseAt(play));
    for (int i = 0; i < 60; ++i) recorder.Frame(*session, 1 / 60.f, {});
    return ReplayFormat::Encode(recorder.RunSoFar());
  }
};

TEST_P(WindowWatchTest, TheCaptionBandCoversNothingOfTheRun) {
  const std::string run = RecordedRun();
  WatchView watch(renderer);
  std::vector<SceneRenderer::DrawnText> texts;
  watch.sceneRenderer().RecordTexts(&texts);
  ASSERT_EQ(watch.Watch(run, "zoe"), "");
  for (int i = 0; i < 40; ++i) watch.Frame({}, 1 / 60.f, width, height);
  ASSERT_NE(watch.run(), nullptr);
  const float band = static_cast<float>(WatchView::BandHeight(width, height));
  bool diamondsShown = false;
  for (const SceneRenderer::DrawnText& t : texts) {
    const std::string what = std::string(GetParam().name) + ": " + t.object->name + " \"" + t.line + "\"";
    diamondsShown |= t.object->name == "HighLabel";
    EXPECT_GE(t.letters.y, band - 0.5f) << what << " under the band";
    EXPECT_LE(t.letters.y + t.letters.height, height + 0.5f) << what << " below the window";
  }
  EXPECT_TRUE(diamondsShown) << "the run's diamonds are drawn";
  if (const char* dir = std::getenv("SWITCHBACK_SCREENSHOTS")) {
    std::filesystem::create_directories(dir);
    ScreenCapture::ReadPixels(width, height, pixels);
    ScreenCapture::WritePng(std::string(dir) + "/watch_" + GetParam().name + ".png", width, height, pixels);
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, WindowWatchTest, testing::ValuesIn(test::kPlayerShapes), test::ShapeTestName);

}  // namespace
}  // namespace sb
