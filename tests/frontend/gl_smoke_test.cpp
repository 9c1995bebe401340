// Draws through a real (hidden) window and reads the pixels back from the saved PNG.
// Needs a display: run under xvfb-run; without one the tests skip.
#include <gtest/gtest.h>

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "frontend/game_window.h"
#include "frontend/renderer.h"
#include "frontend/screen_capture.h"
#include "engine/math.h"
#include "engine/ui_image.h"

// Counts operator new calls made by a thread that asks for counting (driver threads never do).
// The sanitizer's allocator owns every operator new variant, so there the count is not taken.
namespace alloc_count {
thread_local bool counting = false;
thread_local int count = 0;
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAvailable = false;
#else
constexpr bool kAvailable = true;
#endif
}  // namespace alloc_count

#if !defined(__SANITIZE_ADDRESS__)
// GCC cannot tell that these free() calls pair with the malloc() inside operator new below.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  if (alloc_count::counting) ++alloc_count::count;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#endif

namespace sb {
namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 360, kHeight = 640;
const Color kBackground = Color::FromBytes(20, 30, 60, 255);

struct Pixel {
  int r, g, b;
};

struct Image {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
  Pixel At(int x, int y) const {
    const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
    return {p[0], p[1], p[2]};
  }
};

class GlSmoke : public testing::Test {
 protected:
  void SetUp() override {
    if (!GameWindow::DisplayAvailable()) GTEST_SKIP() << "no display (run under xvfb-run)";
    window = std::make_unique<GameWindow>(WindowOptions{.width = kWidth, .height = kHeight, .visible = false});
    ASSERT_TRUE(window->IsOpen());
    ASSERT_TRUE(renderer.Init());
    window->FramebufferSize(width, height);
    folder = fs::temp_directory_path() / ("sb_gl_" + std::to_string(::getpid()));
    fs::create_directories(folder);
  }
  void TearDown() override {
    if (!folder.empty()) fs::remove_all(folder);
  }

  // Saves the frame as a PNG and decodes it again, as a person would look at it.
  Image Capture() {
    const std::string path = (folder / "frame.png").string();
    EXPECT_TRUE(ScreenCapture::SavePng(path, width, height));
    Image image;
    int channels = 0;
    stbi_uc* data = stbi_load(path.c_str(), &image.width, &image.height, &channels, 4);
    if (!data) {
      ADD_FAILURE() << "the PNG does not decode";
      return image;
    }
    image.rgba.assign(data, data + static_cast<size_t>(image.width) * image.height * 4);
    stbi_image_free(data);
    return image;
  }

  std::unique_ptr<GameWindow> window;
  Renderer renderer;  // destroyed before the window, while its context lives
  int width = 0, height = 0;
  fs::path folder;
};

TEST_F(GlSmoke, CubeShowsThreeShadesAndTextIsDrawn) {
  // The game's camera: pitched 30 degrees down, looking between -x and +z.
  const Quat rot = Quat::Euler(30, -45, 0);
  const Mat4 vp =
      Renderer::OrthoViewProjection(rot * Vec3{0, 0, -20}, rot, 5.0f, static_cast<float>(width) / height, 0.1f, 50);
  renderer.Begin(width, height, kBackground);
  renderer.DrawMesh(MeshKind::Cube, Mat4::Scale({4, 4, 4}), vp, Color::FromBytes(240, 150, 60, 255));
  renderer.DrawText("SWITCHBACK", width / 2.0f, 80, 48, Color::White(), TextAlign::Center);
  renderer.DrawRect(0, height - 40.0f, width, 40, Color{1, 1, 1, 0.5f});
  renderer.End();
  Image image = Capture();
  ASSERT_EQ(image.width, width);
  ASSERT_EQ(image.height, height);

  // The cube fills the middle; count its distinct shades there (edges blend, so keep common ones).
  std::map<int, int> shades;
  int cubePixels = 0;
  for (int y = height / 4; y < height * 3 / 4; ++y)
    for (int x = 0; x < width; ++x) {
      Pixel p = image.At(x, y);
      if (p.r < 100) continue;  // background
      ++cubePixels;
      ++shades[p.r * 65536 + p.g * 256 + p.b];
    }
  ASSERT_GT(cubePixels, width * height / 20);
  std::vector<int> common;
  for (auto [colour, count] : shades)
    if (count > cubePixels / 10) common.push_back(colour >> 16);
  ASSERT_EQ(common.size(), 3u) << "the top and two sides should each have their own shade";
  std::sort(common.begin(), common.end());
  EXPECT_GT(common[1] - common[0], 8);
  EXPECT_GT(common[2] - common[1], 8);
  // The top is the lit face: brightest, and above the centre.
  Pixel top = image.At(width / 2, height / 2 - height / 10);
  EXPECT_EQ(top.r, common[2]);

  // Text: white pixels in the title band, which is mostly background.
  int white = 0, band = 0;
  for (int y = 30; y < 90; ++y)
    for (int x = 0; x < width; ++x, ++band) {
      Pixel p = image.At(x, y);
      white += p.r > 200 && p.g > 200 && p.b > 200;
    }
  EXPECT_GT(white, 300);
  EXPECT_LT(white, band / 2);

  // The half-transparent bar blends with the background.
  Pixel bar = image.At(width / 2, height - 20);
  EXPECT_NEAR(bar.r, (255 + 20) / 2, 3);
  EXPECT_NEAR(bar.b, (255 + 60) / 2, 3);
}

// Edge pixels of a cube over the background: with multisampling they blend the two colours; without,
// every pixel is the background or one of the cube's three face shades.
TEST_F(GlSmoke, MultisamplingBlendsTheEdges) {
  struct Case {
    int samples;
    bool blended;
  };
  for (Case c : {Case{0, false}, Case{Renderer::kDefaultSamples, true}}) {
    Renderer r;
    ASSERT_TRUE(r.Init(Font::kDefaultPath, c.samples));
    if (c.samples > 0 && r.Samples() == 0) GTEST_SKIP() << "this context has no multisampling";
    const Quat rot = Quat::Euler(30, -45, 0);
    const Mat4 vp =
        Renderer::OrthoViewProjection(rot * Vec3{0, 0, -20}, rot, 5.0f, static_cast<float>(width) / height, 0.1f, 50);
    r.Begin(width, height, kBackground);
    r.DrawMesh(MeshKind::Cube, Mat4::Scale({4, 4, 4}), vp, Color::FromBytes(240, 150, 60, 255));
    r.End();
    Image image = Capture();
    std::map<int, int> shades;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        Pixel p = image.At(x, y);
        ++shades[p.r * 65536 + p.g * 256 + p.b];
      }
    // The four commonest colours are the background and the faces; the rest are blends.
    std::vector<int> counts;
    for (auto [colour, count] : shades) counts.push_back(count);
    std::sort(counts.rbegin(), counts.rend());
    int blends = 0;
    for (size_t i = 4; i < counts.size(); ++i) blends += counts[i];
    if (c.blended)
      EXPECT_GT(blends, 200) << c.samples << " samples";
    else
      EXPECT_EQ(blends, 0) << "no multisampling";
  }
}

// Relative luminance, as contrast ratios are reckoned.
double Luminance(Pixel p) {
  auto channel = [](int v) {
    double c = v / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(p.r) + 0.7152 * channel(p.g) + 0.0722 * channel(p.b);
}

// A label over the path reads on every colour the path can take: the palest tops (each channel up
// to 254), the mid shades of their sides, and dark sides. The contrast between the glyphs and the
// pixels just around them stays at least 3:1, the least for large text.
TEST_F(GlSmoke, LabelsKeepTheirContrastOverPaleAndDarkGround) {
  struct Case {
    const char* name;
    Color ground, text;
  };
  const Color ink = Color::FromBytes(70, 70, 80, 255);
  const Case cases[] = {
      {"ink on the palest top", Color::FromBytes(254, 254, 254, 255), ink},
      {"ink on a pale side", Color::FromBytes(150, 150, 140, 255), ink},
      {"ink on a mid side", Color::FromBytes(120, 125, 128, 255), ink},
      {"ink on a dark side", Color::FromBytes(55, 50, 60, 255), ink},
      {"white on the palest top", Color::FromBytes(254, 254, 254, 255), Color::White()},
      {"pickup magenta on a pale top", Color::FromBytes(240, 235, 250, 255), Color::FromBytes(230, 0, 255, 255)},
  };
  const float px = 90;
  const float baseline = height / 2.0f;
  // Which pixels the glyphs cover: white text alone on black.
  renderer.Begin(width, height, Color::Black());
  renderer.DrawText("137 SCORE", width / 2.0f, baseline, px, Color::White(), TextAlign::Center);
  renderer.End();
  Image mask = Capture();
  auto inGlyph = [&](int x, int y) { return mask.At(x, y).r > 200; };
  for (const Case& c : cases) {
    renderer.Begin(width, height, c.ground);
    renderer.DrawTextWithHalo("137 SCORE", width / 2.0f, baseline, px, c.text, TextAlign::Center);
    renderer.End();
    Image image = Capture();
    double glyph = 0, ring = 0;
    int glyphs = 0, rings = 0;
    for (int y = 2; y < height - 2; ++y)
      for (int x = 2; x < width - 2; ++x) {
        if (inGlyph(x, y)) {
          glyph += Luminance(image.At(x, y));
          ++glyphs;
          continue;
        }
        bool nearGlyph = false;
        for (int dy = -2; dy <= 2 && !nearGlyph; ++dy)
          for (int dx = -2; dx <= 2 && !nearGlyph; ++dx) nearGlyph = inGlyph(x + dx, y + dy);
        if (nearGlyph) {
          ring += Luminance(image.At(x, y));
          ++rings;
        }
      }
    ASSERT_GT(glyphs, 500) << c.name;
    glyph /= glyphs;
    ring /= rings;
    const double contrast = (std::max(glyph, ring) + 0.05) / (std::min(glyph, ring) + 0.05);
    EXPECT_GE(contrast, 3.0) << c.name << ": glyph " << glyph << ", around " << ring;
  }
}

TEST_F(GlSmoke, InterfaceItemsShareOneBatchBetweenMeshes) {
  const Mat4 vp = Renderer::OrthoViewProjection({0, 0, -10}, Quat::Identity(), 5, 1, 0.1f, 50);
  renderer.Begin(width, height, kBackground);
  renderer.DrawMesh(MeshKind::Sphere, Mat4::Identity(), vp, Color::White());
  for (int i = 0; i < 20; ++i) {
    renderer.DrawRoundedRect(10, 10.0f + i * 20, 100, 18, 6, Color{0, 0, 0, 0.5f});
    renderer.DrawText("Best 42", 20, 25.0f + i * 20, 16, Color::White());
  }
  renderer.DrawMesh(MeshKind::Octahedron, Mat4::Translation({2, 0, 0}), vp, Color::White());
  renderer.DrawRect(0, 0, 10, 10, Color::White());
  renderer.End();
  EXPECT_EQ(renderer.Stats().meshDraws, 2);
  // One batch for the forty items between the meshes, one for the rect after the last mesh.
  EXPECT_EQ(renderer.Stats().uiBatches, 2);
}

// A game frame: a hundred meshes and forty interface items.
void DrawGameFrame(Renderer& renderer, int width, int height) {
  const Quat rot = Quat::Euler(30, -45, 0);
  const Mat4 vp = Renderer::OrthoViewProjection(rot * Vec3{0, 0, -20}, rot, 6, float(width) / height, 0.1f, 50);
  renderer.Begin(width, height, kBackground);
  for (int i = 0; i < 100; ++i) {
    const MeshKind kind = i % 10 == 0 ? MeshKind::Octahedron : MeshKind::Cube;
    renderer.DrawMesh(kind, Mat4::Translation({-0.5f * i, 0, 0.5f * i}), vp, Color{0.5f, 0.3f, 0.8f, i % 7 ? 1 : 0.5f});
  }
  for (int i = 0; i < 20; ++i) {
    renderer.DrawRoundedRect(10, 10.0f + i * 20, 100, 18, 6, Color{0, 0, 0, 0.5f});
    renderer.DrawText("Score 1234", 60, 25.0f + i * 20, 16, Color::White(), TextAlign::Center);
  }
  renderer.End();
}

TEST_F(GlSmoke, WarmFramesAllocateNothing) {
  if (!alloc_count::kAvailable) GTEST_SKIP() << "allocations are not counted in sanitizer builds";
  for (int warm = 0; warm < 3; ++warm) DrawGameFrame(renderer, width, height);
  alloc_count::count = 0;
  alloc_count::counting = true;
  DrawGameFrame(renderer, width, height);
  alloc_count::counting = false;
  EXPECT_EQ(alloc_count::count, 0);
  EXPECT_EQ(renderer.Stats().meshDraws, 100);
  EXPECT_EQ(renderer.Stats().uiBatches, 1);
}

TEST_F(GlSmoke, CaptureLeavesOnlyThePng) {
  renderer.Begin(width, height, kBackground);
  renderer.End();
  Image image = Capture();
  EXPECT_EQ(image.At(0, 0).b, 60);
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(folder)) files.push_back(entry.path().filename());
  EXPECT_EQ(files, std::vector<fs::path>{"frame.png"});
}

}  // namespace
}  // namespace sb
