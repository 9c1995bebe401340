#pragma once
// Draws the scene's built-in shapes and the 2D interface with OpenGL ES 2.0 (GLSL ES 1.00).
// A frame is Begin, any mix of draws, End. Meshes draw at once; rectangles and text are batched into
// one vertex array and sent when a mesh follows them or the frame ends, so draw order is kept.
// Needs the GL context current; nothing is allocated per frame once the batch has grown.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math.h"
#include "frontend/font.h"
#include "frontend/multisample_target.h"
#include "frontend/startup_clock.h"

namespace sb {

enum class MeshKind { Cube, Sphere, Octahedron, Quad, Disc, Arrow };
inline constexpr int kMeshKinds = 6;
enum class TextAlign { Left, Center, Right };

class Renderer {
 public:
  struct FrameStats {
    int meshDraws = 0;
    int uiBatches = 0;  // draw calls for all the rectangles and text
    int uiQuads = 0;
  };

  Renderer();
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Compiles the shaders, builds the meshes and loads the font. False (logged) if the shaders fail;
  // a missing font only turns text off.
  // samples: multisampling for smooth edges where the context can do it; 0 for none.
  // clock, when given, marks the phases (shaders, meshes, font) for the start-up line.
  bool Init(const std::string& fontPath = Font::kDefaultPath, int samples = kDefaultSamples,
            StartupClock* clock = nullptr);
  // The same with the font from takeFont, called where the font is due (a font baked on another
  // thread while the window came up: the wait for it, if any, counts as the font's).
  bool Init(const std::function<Font()>& takeFont, int samples, StartupClock* clock);
  static constexpr int kDefaultSamples = 4;
  // Draws one unseen frame of width x height with every shape, blend and face state a game frame
  // uses, and waits for it: a software rasteriser compiles its code for each of them, and the
  // multisampled target is allocated, here rather than in the first frame the player sees.
  void WarmUp(int width, int height);
  int Samples() const { return multisample_.Samples(); }
  // Largest frame (in pixels) drawn multisampled on a software rasteriser, where each sample costs
  // CPU time: the game's 540x960 window is; a 1080x1920 one would miss the 60 Hz budget. Hardware
  // multisamples at every size.
  int multisampleMaxPixels = 540 * 960;
  bool IsReady() const { return meshProgram_ != 0 && uiProgram_ != 0; }

  // World-space direction towards the light.
  Vec3 LightDirection() const { return lightDir_; }

  // World-space direction towards the viewer (for highlights); an orthographic camera has one.
  void SetViewDirection(Vec3 towardViewer);

  void Begin(int width, int height, Color clear);
  // Until the next Begin, draws in the framebuffer's lowest `height` rows, `width` wide, with the
  // interface's origin at that area's top-left: a band above it is left to what is drawn once the
  // area is set back to the whole frame.
  void SetArea(int width, int height);
  // model places the unit shape; colours with alpha below 1 blend and do not write depth.
  // Set before drawing a mirrored view: mirroring reverses which faces point at the eye.
  void SetMirrored(bool mirrored);
  // shine 0 is matte; 1 adds a glossy highlight and rim.
  void DrawMesh(MeshKind kind, const Mat4& model, const Mat4& viewProjection, Color color, float shine = 0);
  // Interface drawing in framebuffer pixels, origin at the top-left corner.
  void DrawRect(float x, float y, float w, float h, Color color);
  void DrawRoundedRect(float x, float y, float w, float h, float radius, Color color);
  // A band `thickness` wide just inside the rounded rectangle's edge.
  void DrawRoundedFrame(float x, float y, float w, float h, float radius, float thickness, Color color);
  // A pointing hand, index finger up, in the square of side `size` at x, y (top-left): filled,
  // with an outline that parts it from any colour beneath.
  void DrawHand(float x, float y, float size, Color fill, Color outline);
  // y is the baseline; x is the left end, the centre or the right end of the text, by align.
  // pixelHeight is the font's ascender-to-descender height.
  void DrawText(std::string_view text, float x, float y, float pixelHeight, Color color,
                TextAlign align = TextAlign::Left);
  // The same with a soft halo of the opposite lightness around the glyphs, so the text reads over
  // any colour beneath it, from pale to dark.
  void DrawTextWithHalo(std::string_view text, float x, float y, float pixelHeight, Color color,
                        TextAlign align = TextAlign::Left);
  // The same with a solid outline of `outline` (its alpha follows the text's), for small text
  // that must read at a glance over any colour: the pickup text over every path colour.
  void DrawTextWithOutline(std::string_view text, float x, float y, float pixelHeight, Color color, Color outline,
                           TextAlign align = TextAlign::Left);
  float MeasureText(std::string_view text, float pixelHeight) const { return font_.Measure(text, pixelHeight); }
  void End();

  const Font& TextFont() const { return font_; }
  // Counts of the current (or, after End, the last) frame.
  const FrameStats& Stats() const { return stats_; }

  static Mat4 OrthoViewProjection(Vec3 camPos, Quat camRot, float orthoSize, float aspect, float nearZ, float farZ);

 private:
  struct UiVertex {
    float x, y, u, v;
    uint8_t r, g, b, a;
  };
  struct MeshRange {
    int firstIndex = 0;
    int indexCount = 0;
  };
  enum class Mode { None, Mesh, Ui };

  bool BuildPrograms();
  void BuildMeshes();
  void BuildUiBuffers();
  void EnterMeshMode();
  void EnterUiMode();
  void SetDepthWrite(bool on);
  void PushQuad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1, Color color);
  void PushTriangle(Vec2 a, Vec2 b, Vec2 c, Color color);
  void FlushUi();

  Font font_;
  MultisampleTarget multisample_;
  bool softwareRasteriser_ = false;
  unsigned meshProgram_ = 0, uiProgram_ = 0;
  unsigned meshVbo_ = 0, meshIbo_ = 0, uiVbo_ = 0, uiIbo_ = 0;
  MeshRange ranges_[kMeshKinds];
  int uMvp_ = -1, uNormal_ = -1, uColor_ = -1, uLightDir_ = -1, uLightMix_ = -1;
  int uViewDir_ = -1, uShine_ = -1;
  int uScreen_ = -1, uTexture_ = -1;
  Vec3 lightDir_;
  Vec3 viewDir_{0, 1, 0};
  float shine_ = -1;  // last value sent; -1 forces the first
  float ambient_ = 0.5f, diffuse_ = 0.63f;
  bool lightDirty_ = true;
  int width_ = 1, height_ = 1;
  Mode mode_ = Mode::None;
  bool mirrored_ = false;
  bool depthWrite_ = true;
  std::vector<UiVertex> uiVertices_;
  FrameStats stats_;
};

}  // namespace sb
