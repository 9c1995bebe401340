/*
 * Draws one frame of a scene through the renderer: first the world seen by a camera, then the
 * canvases in sorting order, then the caller's overlay. The component lists are cached as raw
 * pointers and rebuilt when the scene's counts change, so a frame refreshes them before it walks
 * them. The world pass turns transforms into model matrices; the interface pass walks object trees
 * and turns canvas rectangles into pixels. Both write their lines of text to the same optional
 * recording, offset by the rows above the drawing area, which must therefore be known before
 * either pass starts.
 */
#include "frontend/scene_renderer.h"

#include <algorithm>
#include <cmath>

#include "engine/game_object.h"
#include "engine/ui_button.h"
#include "engine/ui_canvas.h"
#include "engine/ui_grid_layout.h"
#include "engine/ui_image.h"
#include "engine/ui_rect_transform.h"
#include "engine/ui_text.h"
#include "frontend/camera_math.h"
#include "engine/camera.h"
#include "engine/math.h"
#include "engine/mesh_renderer.h"
#include "engine/particle_system.h"
#include "engine/scene.h"
#include "engine/transform.h"

namespace sb {

namespace {

Color Opaque(Color c) { return {c.r, c.g, c.b, 1}; }

Color Darker(Color c, float f) { return {c.r * f, c.g * f, c.b * f, c.a}; }

// A small repeatable hash, so every particle of a burst has its own direction.
float Hash01(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352du;
  x ^= x >> 15;
  x *= 0x846ca68bu;
  x ^= x >> 16;
  // The low 24 bits fit a float exactly, so the result runs from 0 to 1 with both ends possible.
  // An input of 0 stays 0 through every step.
  return static_cast<float>(x & 0xFFFFFF) / static_cast<float>(0xFFFFFF);
}

}  // namespace

void SceneRenderer::Collect(Scene& scene) {
  // Both remembered values start at -1, so the first call gathers. The load count is compared too
  // because a newly loaded scene may have as many components as the last, and the old pointers
  // must not be kept for it.
  if (scene.componentCount() == collectedCount_ && scene.loadCount() == collectedLoad_) return;
  collectedCount_ = scene.componentCount();
  collectedLoad_ = scene.loadCount();
  cameras_.clear();
  meshes_.clear();
  shadows_.clear();
  texts_.clear();
  particles_.clear();
  canvases_.clear();
  // Whether a component is active is tested in the draw loops on each frame, so switching one off
  // needs no new gathering.
  scene.FindObjectsOfType(cameras_, true);
  scene.FindObjectsOfType(meshes_, true);
  scene.FindObjectsOfType(shadows_, true);
  scene.FindObjectsOfType(texts_, true);
  scene.FindObjectsOfType(particles_, true);
  scene.FindObjectsOfType(canvases_, true);
  // A stable sort keeps canvases of equal sortingOrder in the order they were found, so which one
  // lies on top does not change from one gathering to the next.
  std::stable_sort(canvases_.begin(), canvases_.end(),
                   [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
}

void SceneRenderer::Draw(Scene& scene, int width, int height, const std::function<void()>& overlay) {
  DrawBelow(scene, width, height, 0, overlay);
}

void SceneRenderer::DrawBelow(Scene& scene, int width, int height, int top, const std::function<void()>& overlay) {
  if (recorded_) recorded_->clear();
  Collect(scene);
  const Camera* camera = nullptr;
  // There is no early exit, so the last active camera in the list wins. With none, the frame is
  // cleared to black and the world is skipped, but canvases and overlay are still drawn.
  for (Camera* c : cameras_)
    if (c->isActiveAndEnabled()) camera = c;
  renderer_.Begin(width, height, camera ? Opaque(camera->backgroundColor) : Color::Black());
  // At least one row is kept, because DrawWorld divides by this height. For a height of 720 and a
  // top of 60, the scene gets 660 rows and areaTop_ is 60.
  const int below = std::max(height - top, 1);
  areaTop_ = height - below;
  if (top > 0) renderer_.SetArea(width, below);
  if (camera) DrawWorld(*camera, width, below);
  for (Canvas* canvas : canvases_)
    if (canvas->isActiveAndEnabled()) DrawCanvas(*canvas, below);
  // The whole window is restored before the overlay runs, so the overlay can draw in the band the
  // scene was kept out of.
  if (top > 0) renderer_.SetArea(width, height);
  if (overlay) overlay();
  renderer_.End();
}

void SceneRenderer::DrawWorld(const Camera& camera, int width, int height) {
  float aspect = static_cast<float>(width) / static_cast<float>(height);
  Mat4 vp = CameraMath::ForCamera(camera, aspect);
  renderer_.SetMirrored(camera.mirrored);
  renderer_.SetViewDirection(camera.transform().rotation() * -Vec3::Forward());
  // Diamonds spin about their own z axis, so their long axis is laid along z.
  // Neighbouring tiles overlap by a hair, so rounding never leaves a crack of background between them.
  static const Mat4 kSeamOverlap = Mat4::Scale({1.002f, 1, 1.002f});
  // The right-hand factor acts first: the mesh is stretched to 1.3 along its y axis, then turned a
  // quarter about x onto z. The arrow that points down uses the opposite turn.
  static const Mat4 kDiamondAxis = Mat4::Rotation(Quat::Euler(90, 0, 0)) * Mat4::Scale({0.8f, 1.3f, 0.8f});
  static const Mat4 kArrowDownAxis = Mat4::Rotation(Quat::Euler(-90, 0, 0)) * Mat4::Scale({0.8f, 1.3f, 0.8f});
  for (MeshRenderer* m : meshes_) {
    if (!m->isActiveAndEnabled() || !m->material) continue;
    Mat4 model = m->transform().LocalToWorld();
    // Meshes are opaque: the material's alpha does not make them see-through.
    Color color = Opaque(m->material->color);
    switch (m->shape) {
      case MeshShape::Cube: renderer_.DrawMesh(MeshKind::Cube, model * kSeamOverlap, vp, color); break;
      case MeshShape::Sphere: renderer_.DrawMesh(MeshKind::Sphere, model, vp, color, 1.0f); break;
      case MeshShape::Diamond: renderer_.DrawMesh(MeshKind::Octahedron, model * kDiamondAxis, vp, color); break;
      case MeshShape::ArrowUp: renderer_.DrawMesh(MeshKind::Arrow, model * kDiamondAxis, vp, color); break;
      case MeshShape::ArrowDown: renderer_.DrawMesh(MeshKind::Arrow, model * kArrowDownAxis, vp, color); break;
      case MeshShape::Quad: renderer_.DrawMesh(MeshKind::Quad, model, vp, color); break;
    }
  }
  // Shadows write no depth, so they go after every solid shape.
  for (MeshRenderer* m : meshes_)
    if (m->shape == MeshShape::Sphere && m->isActiveAndEnabled() && m->material)
      DrawBallShadow(m->transform().LocalToWorld(), vp);
  for (ShadowProjector* s : shadows_) {
    if (!s->isActiveAndEnabled()) continue;
    Vec3 at = s->transform().position();
    // Only the position is taken from the transform, so the object's own rotation and scale do not
    // alter the shadow. The disc is scaled by its diameter: a radius of 0.5 gives a scale of 1.
    Mat4 model = Mat4::Translation(at) * Mat4::Scale({s->radius * 2, 1, s->radius * 2});
    renderer_.DrawMesh(MeshKind::Disc, model, vp, {0, 0, 0, s->opacity});
  }
  for (ParticleSystem* p : particles_)
    if (p->isActiveAndEnabled() && p->isPlaying()) DrawParticles(*p, vp);
  // ViewSize counts as half the visible height: with 720 rows and a view size of 5, one world unit
  // is 72 pixels.
  float pixelsPerUnit = static_cast<float>(height) / (2 * camera.ViewSize(aspect));
  DrawPickupTexts(vp, pixelsPerUnit, width, height);
}

void SceneRenderer::DrawBallShadow(const Mat4& model, const Mat4& vp) {
  // A soft round shadow where the ball touches the ground, pushed a little away from the light:
  // three stacked discs, so its edge fades.
  Vec3 bottom = model.TransformPoint({0, -0.5f, 0});
  // Measured on the transformed ball, so the shadow follows its scale: a ball scaled to 0.8 has a
  // radius of 0.4.
  float radius = Vec3::Magnitude(model.TransformPoint(Vec3::Zero()) - bottom);
  Vec3 away = renderer_.LightDirection() * (-0.35f * radius);
  // The sideways shift uses only x and z. The lift of 0.02 keeps the discs from lying in the same
  // plane as the ground, where the two would compete for depth.
  Vec3 at{bottom.x + away.x, bottom.y + 0.02f, bottom.z + away.z};
  // With ordinary alpha blending the overlaps darken by steps from the rim inwards: 0.13, then
  // about 0.24, then about 0.34 where all three discs lie.
  for (float share : {1.15f, 0.9f, 0.65f}) {
    Mat4 disc = Mat4::Translation(at) * Mat4::Scale({radius * 2 * share, 1, radius * 2 * share});
    renderer_.DrawMesh(MeshKind::Disc, disc, vp, {0, 0, 0, 0.13f});
  }
}

void SceneRenderer::DrawParticles(const ParticleSystem& p, const Mat4& vp) {
  // No particle is stored: each one's place, size and turn are computed from the elapsed time, the
  // seed and its index, so the same moment gives the same picture.
  float t = p.elapsed();
  float life = t / std::max(p.duration, 1e-3f);
  Vec3 origin = p.transform().position();
  Quat spin = p.transform().rotation();
  for (int i = 0; i < p.count; ++i) {
    // Indices are 131 apart, so the three hashes taken at k, k + 1 and k + 2 are not shared with
    // the neighbouring particle.
    uint32_t k = p.seed * 977u + static_cast<uint32_t>(i) * 131u;
    float yaw = Hash01(k) * 2 * kPi, lift = 0.3f + 0.7f * Hash01(k + 1), speed = p.startSpeed * (0.5f + Hash01(k + 2));
    Vec3 dir = Vec3::Normalize({std::cos(yaw), lift, std::sin(yaw)});
    // Straight flight plus a fall that grows with the square of time: after half a second the drop
    // is 2.25 units.
    Vec3 at = origin + dir * (speed * t) + Vec3{0, -9.0f * t * t, 0};
    float size = p.startSize * (1 - 0.8f * life);
    Quat tumble = spin * Quat::Euler(t * 400 + i * 37.0f, t * 300, 0);
    renderer_.DrawMesh(MeshKind::Octahedron, Mat4::TRS(at, tumble, Vec3::One() * size), vp, Opaque(p.startColor));
  }
}

void SceneRenderer::DrawLabel(const Text& text, float x, float y, float w, float h, float px, float cornerRadius) {
  // Lines break at "\n" and wrap at spaces within the label's width, and sit centred in its height.
  const Font& font = renderer_.TextFont();
  // The lines are views, not copies, so the text they refer to must stay unchanged until the label
  // is drawn.
  font.BreakLines(text.text, px, w, lines_);
  const float lineHeight = px * 1.15f;
  const float blockHeight = lineHeight * static_cast<float>(lines_.size());
  // This is the first line's baseline. For px 20 and two lines in a box at y 0 with height 100, it
  // is 50 - 11.5 + 7 = 45.5, and the second line follows at 68.5.
  float baseline = y + h / 2 - lineHeight * (static_cast<float>(lines_.size()) - 1) / 2 + px * 0.35f;
  const bool ringed = text.alphaRing.a > 0;
  // With a ring, the text's alpha moves from the letters to the ring: letters stay opaque, and a
  // text alpha of 0.25 with a ring alpha of 0.8 draws the ring at 0.2.
  const Color letters = ringed ? Color{text.color.r, text.color.g, text.color.b, 1} : text.color;
  Rect plate{x, y, w, h};
  if (text.backing.a > 0) {
    float widest = 0;
    for (std::string_view line : lines_) widest = std::max(widest, font.Measure(line, px));
    const float padX = px * 0.6f, padY = px * 0.4f;
    // The plate hugs the widest line, not the label's box. Centred in a width of 200 from x 0, a
    // line of 120 starts at 40; at px 20 the plate then runs from 28 to 172.
    const float left = text.alignment == TextAnchor::Left ? x : text.alignment == TextAnchor::Right ? x + w - widest : x + (w - widest) / 2;
    plate = {left - padX, y + (h - blockHeight) / 2 - padY, widest + 2 * padX, blockHeight + 2 * padY};
    cornerRadius = std::min(plate.width, plate.height) * 0.3f;
    renderer_.DrawRoundedRect(plate.x, plate.y, plate.width, plate.height, cornerRadius, text.backing);
  }
  if (ringed) {
    // Just outside the plate or the button the label sits on, so it never covers a letter.
    const float t = std::max(2.0f, px * 0.14f);
    Color ring = text.alphaRing;
    ring.a *= text.color.a;
    // The radius grows by the same t as the sides, so the ring stays parallel to the shape inside
    // it.
    renderer_.DrawRoundedFrame(plate.x - t, plate.y - t, plate.width + 2 * t, plate.height + 2 * t, cornerRadius + t, t, ring);
  }
  for (std::string_view line : lines_) {
    const float at = text.alignment == TextAnchor::Left ? x : text.alignment == TextAnchor::Right ? x + w : x + w / 2;
    const TextAlign align = text.alignment == TextAnchor::Left    ? TextAlign::Left
                            : text.alignment == TextAnchor::Right ? TextAlign::Right
                                                                  : TextAlign::Center;
    if (text.backing.a > 0) renderer_.DrawText(line, at, baseline, px, letters, align);  // the plate is contrast enough
    else renderer_.DrawTextWithHalo(line, at, baseline, px, letters, align);
    if (recorded_) {
      const float width = font.Measure(line, px);
      const float left = align == TextAlign::Left ? at : align == TextAlign::Right ? at - width : at - width / 2;
      Record(text.gameObject(), line, px, {x, y, w, h}, {left, baseline - font.Ascent(px), width, px});
    }
    baseline += lineHeight;
  }
}

// Callers check recorded_ first. The line is copied, but the object is kept as a pointer, so an
// entry's object is usable only while that object lives.
void SceneRenderer::Record(const GameObject& object, std::string_view line, float px, Rect box, Rect letters) {
  // In the frame's pixels: the area a scene is drawn in may lie below a band.
  box.y += static_cast<float>(areaTop_);
  letters.y += static_cast<float>(areaTop_);
  recorded_->push_back({&object, std::string(line), px, box, letters});
}

void SceneRenderer::DrawPickupTexts(const Mat4& vp, float pixelsPerUnit, int width, int height) {
  pickupTexts_.Clear();
  for (TextMesh* text : texts_) {
    if (!text->isActiveAndEnabled() || !text->material) continue;
    Vec2 at = CameraMath::WorldToPixels(vp, text->transform().position(), static_cast<float>(width),
                                        static_cast<float>(height));
    float px = Text::LegiblePixels(text->characterSize * pixelsPerUnit);
    float half = renderer_.MeasureText(text->text, px) / 2 + px * 0.1f;
    // Earlier texts in the list keep their place and later ones are lifted. Place moves a box only
    // vertically, so at.x still holds, and the baseline is recovered from the box's bottom by the
    // same 0.15 px that was added here.
    TextStack::Box box = pickupTexts_.Place({at.x - half, at.y - px, at.x + half, at.y + px * 0.15f});
    // A dark outline: the pickup text's bright colour alone is weak over some path colours.
    renderer_.DrawTextWithOutline(text->text, at.x, box.bottom - px * 0.15f, px, text->material->color,
                                  Color::FromBytes(25, 20, 40, 255), TextAlign::Center);
    if (recorded_) {
      const Rect letters{box.left, box.top, box.right - box.left, box.bottom - box.top};
      Record(text->gameObject(), text->text, px, letters, letters);
    }
  }
}

void SceneRenderer::DrawCanvas(const Canvas& canvas, int height) {
  DrawUiObject(canvas.gameObject(), canvas.ScaleFactor(), height);
}

// Parents are drawn before their children, so children lie on top. An inactive object hides its
// whole subtree, while one without a RectTransform draws nothing itself but still passes its
// children on.
void SceneRenderer::DrawUiObject(const GameObject& object, float scale, int height) {
  if (!object.activeInHierarchy()) return;
  // Must come before the children are visited, so that they are drawn where the grid has just put
  // them.
  if (auto* grid = object.GetComponent<GridLayoutGroup>()) grid->Arrange();
  auto* rect = object.GetComponent<RectTransform>();
  if (rect) {
    Rect r = rect->CanvasRect();
    // Canvas y grows upwards and pixel y downwards. With height 720, scale 2, r.y 10 and r.height
    // 50, the top edge is 720 - 120 = 600.
    float x = r.x * scale, y = height - (r.y + r.height) * scale, w = r.width * scale, h = r.height * scale;
    if (auto* image = object.GetComponent<Image>(); image && image->isActiveAndEnabled() && image->color.a > 0) {
      Color c = image->color;
      if (auto* button = object.GetComponent<Button>()) {
        // A disabled button fades even if it is also pressed. The tint goes to a local copy, so
        // the image keeps its colour.
        if (!button->interactable) c.a *= 0.45f;
        else if (button->pressed()) c = Darker(c, 0.8f);
      }
      if (image->sprite.name == "hand") {
        const float d = std::min(w, h);
        renderer_.DrawHand(x + (w - d) / 2, y + (h - d) / 2, d, c, Color::FromBytes(40, 44, 56, 255));
      } else if (!image->sprite.name.empty()) {
        // Other pictures are round balls: drawn as a disc that keeps its aspect.
        float d = std::min(w, h) * 0.8f;
        renderer_.DrawRoundedRect(x + (w - d) / 2, y + (h - d) / 2, d, d, d / 2, c);
      } else if (image->frameWidth > 0) {
        // The radius is capped at half the shorter side: a scaled radius of 60 on a 200 by 80 box
        // becomes 40, which gives fully round ends.
        renderer_.DrawRoundedFrame(x, y, w, h, std::min(image->cornerRadius * scale, std::min(w, h) / 2),
                                   image->frameWidth * scale, c);
      } else if (image->cornerRadius > 0) {
        renderer_.DrawRoundedRect(x, y, w, h, std::min(image->cornerRadius * scale, std::min(w, h) / 2), c);
      } else {
        renderer_.DrawRect(x, y, w, h, c);
      }
    }
    if (auto* text = object.GetComponent<Text>(); text && text->isActiveAndEnabled() && !text->text.empty()) {
      // A label on a button rings the button's own rounded shape.
      const Transform* parent = object.transform.parent();
      const Image* under = parent ? parent->gameObject().GetComponent<Image>() : nullptr;
      const float corner = under ? std::min(under->cornerRadius * scale, std::min(w, h) / 2) : 0;
      // Raised to the floor before a panel's opening scale, so a card that grows in keeps its
      // letters in proportion.
      const float opening = std::abs(rect->ToCanvas().scale.y);
      DrawLabel(*text, x, y, w, h, Text::LegiblePixels(text->fontSize * scale) * opening, corner);
    }
  }
  for (Transform* child : object.transform.children()) DrawUiObject(child->gameObject(), scale, height);
}

}  // namespace sb
