#pragma once
// Draws a scene: the world through its camera (tiles, ball, diamonds, shadows, break effects,
// pickup texts), then every canvas of the user interface over it.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/text_stack.h"
#include "engine/camera.h"
#include "engine/mesh_renderer.h"
#include "engine/particle_system.h"
#include "engine/scene.h"
#include "frontend/renderer.h"
#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/ui_canvas.h"
#include "engine/ui_rect_transform.h"
#include "engine/ui_text.h"

namespace sb {

class Canvas;
class Text;

class SceneRenderer {
 public:
  // One line of text as a frame drew it: its object, its pixel height, the label's box and where
  // the line's letters lie (pixels, top-left origin; a pop-up's box is its own letters).
  struct DrawnText {
    const GameObject* object = nullptr;
    std::string line;
    float px = 0;
    Rect box, letters;
  };

  explicit SceneRenderer(Renderer& renderer) : renderer_(renderer) {}
  // overlay draws over the scene's interface, before the frame ends (a caption of the front end's).
  void Draw(Scene& scene, int width, int height, const std::function<void()>& overlay = {});
  // The scene in the frame's lowest height - top rows, as if the window were that size, so the
  // overlay has a band of `top` rows along the top that covers none of it.
  void DrawBelow(Scene& scene, int width, int height, int top, const std::function<void()>& overlay);
  // While set, each frame's text lines (in the frame's pixels) are written there (cleared at every Draw), for a check of
  // what a screen shows; nothing is kept otherwise.
  void RecordTexts(std::vector<DrawnText>* into) { recorded_ = into; }

 private:
  void Collect(Scene& scene);
  void DrawWorld(const Camera& camera, int width, int height);
  void DrawBallShadow(const Mat4& model, const Mat4& viewProjection);
  void DrawParticles(const ParticleSystem& particles, const Mat4& viewProjection);
  void DrawPickupTexts(const Mat4& viewProjection, float pixelsPerUnit, int width, int height);
  void DrawLabel(const Text& text, float x, float y, float w, float h, float px, float cornerRadius);
  void Record(const GameObject& object, std::string_view line, float px, Rect box, Rect letters);
  void DrawCanvas(const Canvas& canvas, int height);
  void DrawUiObject(const GameObject& object, float scale, int height);

  Renderer& renderer_;
  int areaTop_ = 0;  // the frame's rows above the scene's area
  // Component lists, gathered again only when the scene's components change.
  size_t collectedCount_ = static_cast<size_t>(-1);
  int collectedLoad_ = -1;
  std::vector<Camera*> cameras_;
  std::vector<MeshRenderer*> meshes_;
  std::vector<ShadowProjector*> shadows_;
  std::vector<TextMesh*> texts_;
  std::vector<ParticleSystem*> particles_;
  std::vector<Canvas*> canvases_;
  std::vector<std::string_view> lines_;  // of the label being drawn
  TextStack pickupTexts_;  // this frame's, kept from covering each other
  std::vector<DrawnText>* recorded_ = nullptr;
};

}  // namespace sb
