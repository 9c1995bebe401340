/*
 * Turns mesh draws and 2D interface calls into OpenGL ES calls through two shader programs, one
 * lit for shapes and one textured for flat quads. Interface calls append corners to uiVertices_,
 * and FlushUi sends them as one draw when a mesh follows, the area changes, the batch fills or the
 * frame ends. mode_ remembers which program's buffers and state are set up, so a run of like draws
 * skips the switch; whatever alters that state underneath must set it back to None. Init has to
 * succeed first, then frames run Begin, draws, End, with Begin resetting the remembered state and
 * End resolving the multisampled target.
 */
#include "frontend/renderer.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/log.h"
#include "frontend/camera_math.h"
#include "frontend/driver_allocations.h"
#include "frontend/mesh_builder.h"
#include "engine/math.h"

namespace sb {
namespace {

// This is also the length of the prebuilt index buffer, so the push methods flush before passing
// it. The 16-bit limit is 16384 quads, whose last vertex is 65535; beyond that the indices would
// wrap.
constexpr int kMaxUiQuads = 4096;  // 16384 vertices: 16-bit indices reach them all
// Six steps make 15 degrees each. A filled rounded rectangle then takes up to 3 + 4 * 6 = 27 quads
// of the batch, and a frame up to 4 + 2 * 24 = 52.
constexpr int kCornerSegments = 6;

// The round corners of a w x h rectangle, a step of its arc at a time: the corner's centre and
// the unit directions to the step's two ends. Screen y grows downwards, so the top-right corner
// spans angles -90..0 degrees.
template <class Step>
void ForEachCornerStep(float x, float y, float w, float h, float radius, const Step& step) {
  // Top-right, top-left, bottom-left, bottom-right: the order must match the start angles below.
  const Vec2 centres[4] = {{x + w - radius, y + radius}, {x + radius, y + radius},
                           {x + radius, y + h - radius}, {x + w - radius, y + h - radius}};
  // With y down, -90 degrees points up and +90 down, so the top-left corner runs from left (-180)
  // to up (-90) and the bottom-right one from right (0) to down (90).
  const float starts[4] = {-0.5f * kPi, -kPi, 0.5f * kPi, 0.0f};
  for (int corner = 0; corner < 4; ++corner) {
    for (int s = 0; s < kCornerSegments; ++s) {
      // Both ends come from the same formula, so one step's end equals the next one's start
      // exactly and no crack opens between them. For the bottom-right corner, s = 2 spans 30 to 45
      // degrees.
      const float a0 = starts[corner] + 0.5f * kPi * s / kCornerSegments;
      const float a1 = starts[corner] + 0.5f * kPi * (s + 1) / kCornerSegments;
      step(centres[corner], Vec2{std::cos(a0), std::sin(a0)}, Vec2{std::cos(a1), std::sin(a1)});
    }
  }
}

// Attribute slots shared by both programs.
constexpr GLuint kPosition = 0, kSecond = 1, kColor = 2;

// The normal leaves here unnormalised; the fragment shader normalises it after interpolation,
// which would shorten it anyway.
const char* kMeshVertex = R"(
attribute vec3 a_position;
attribute vec3 a_normal;
uniform mat4 u_mvp;
uniform mat3 u_normal;
varying vec3 v_normal;
void main() {
  v_normal = u_normal * a_normal;
  gl_Position = u_mvp * vec4(a_position, 1.0);
}
)";

// u_lightMix holds the ambient part in x and the diffuse part in y: with 0.5 and 0.63 a face
// turned away from the light keeps half its colour and one square to it gets 1.13 times.
// u_lightDir and u_viewDir must arrive as unit vectors, since they are used in dot products as
// they are.
const char* kMeshFragment = R"(
precision mediump float;
uniform vec4 u_color;
uniform vec3 u_lightDir;
uniform vec2 u_lightMix;
uniform vec3 u_viewDir;
uniform float u_shine;
varying vec3 v_normal;
void main() {
  vec3 n = normalize(v_normal);
  float lit = max(dot(n, u_lightDir), 0.0);
  vec3 colour = u_color.rgb * (u_lightMix.x + u_lightMix.y * lit);
  // A glossy surface: a white highlight and a faint rim, so even a black ball shows its shape.
  float highlight = pow(max(dot(n, normalize(u_lightDir + u_viewDir)), 0.0), 40.0);
  float rim = pow(1.0 - max(dot(n, u_viewDir), 0.0), 3.0);
  colour += u_shine * (vec3(0.85 * highlight) + vec3(0.22, 0.24, 0.28) * rim * (0.4 + 0.6 * lit));
  gl_FragColor = vec4(colour, u_color.a);
}
)";

// u_screen is 2 / size, so pixels map straight to clip space with y flipped. In an area 540 wide,
// x = 270 gives 270 * 2 / 540 - 1 = 0, the middle, and y = 0 lands on the top edge at +1.
const char* kUiVertex = R"(
attribute vec2 a_position;
attribute vec2 a_uv;
attribute vec4 a_color;
uniform vec2 u_screen;
varying vec2 v_uv;
varying vec4 v_color;
void main() {
  v_uv = a_uv;
  v_color = a_color;
  gl_Position = vec4(a_position.x * u_screen.x - 1.0, 1.0 - a_position.y * u_screen.y, 0.0, 1.0);
}
)";

// Just the texture's alpha is read, as coverage. Plain shapes use the same program by pointing
// their uv at the font's solid spot, which lets rectangles and text share one draw call.
const char* kUiFragment = R"(
precision mediump float;
uniform sampler2D u_texture;
varying vec2 v_uv;
varying vec4 v_color;
void main() {
  gl_FragColor = vec4(v_color.rgb, v_color.a * texture2D(u_texture, v_uv).a);
}
)";

// Returns 0 after logging when compilation fails; otherwise the caller owns the shader and must
// delete it.
GLuint CompileShader(GLenum type, const char* source) {
  GLuint shader = glCreateShader(type);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    // Zeroed so that the message is still a terminated string if the driver writes nothing.
    char info[1024] = {};
    glGetShaderInfoLog(shader, sizeof info, nullptr, info);
    Log::Error(std::string("Shader does not compile: ") + info);
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

// Links a program with the given attribute names bound to slots 0, 1, 2.
GLuint LinkProgram(const char* vertex, const char* fragment, const char* attr0, const char* attr1,
                   const char* attr2) {
  GLuint vs = CompileShader(GL_VERTEX_SHADER, vertex);
  GLuint fs = CompileShader(GL_FRAGMENT_SHADER, fragment);
  // Both shaders are compiled before this test, so errors in either are logged in a single run,
  // and the one that did compile is not leaked.
  if (!vs || !fs) {
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    return 0;
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  // Attribute bindings take effect at the next link, so they must come before glLinkProgram. The
  // fixed slots let both modes set up their arrays without looking up locations.
  glBindAttribLocation(program, kPosition, attr0);
  glBindAttribLocation(program, kSecond, attr1);
  if (attr2) glBindAttribLocation(program, kColor, attr2);
  glLinkProgram(program);
  // An attached shader is merely marked for deletion here and goes away with the program, so
  // nothing else has to track it.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    char info[1024] = {};
    glGetProgramInfoLog(program, sizeof info, nullptr, info);
    Log::Error(std::string("Shader program does not link: ") + info);
    glDeleteProgram(program);
    return 0;
  }
  return program;
}

// Clamping first keeps out-of-range colours from wrapping round: 1.2 becomes 255, not a small
// number. 0.5 gives 127.5, which rounds to 128.
uint8_t ToByte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

}  // namespace

// Normalised because the shader takes the light as a unit vector; it comes to about (0.28, 0.79,
// -0.55).
Renderer::Renderer() : lightDir_(Vec3::Normalize({0.35f, 1.0f, -0.7f})) {}

// The GL context must still be current here. Ids left at 0 by an Init that failed or never ran are
// skipped.
Renderer::~Renderer() {
  const GLuint buffers[] = {meshVbo_, meshIbo_, uiVbo_, uiIbo_};
  for (GLuint b : buffers)
    if (b) glDeleteBuffers(1, &b);
  if (meshProgram_) glDeleteProgram(meshProgram_);
  if (uiProgram_) glDeleteProgram(uiProgram_);
}

bool Renderer::Init(const std::string& fontPath, int samples, StartupClock* clock) {
  // Wrapping the load in a callable delays it to the point where the other Init wants the font, so
  // its time is marked under the font phase.
  return Init([&] {
    Font font;
    font.Load(fontPath);
    return font;
  }, samples, clock);
}

bool Renderer::Init(const std::function<Font()>& takeFont, int samples, StartupClock* clock) {
  SB_DRIVER_ALLOCATIONS;  // shader compilation
  // On failure at least one program id stays 0, so IsReady is false and DrawMesh and WarmUp do
  // nothing. A program that did link is still freed by the destructor.
  if (!BuildPrograms()) return false;
  if (clock) clock->Mark("shaders");
  multisample_.Configure(samples);
  // glGetString may return null, which a std::string must not be built from.
  const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  const std::string rasteriser = name ? name : "";
  // Matched by substring, as the renderer name usually carries more text around it. Begin uses the
  // flag to limit multisampling by frame size.
  softwareRasteriser_ = rasteriser.find("llvmpipe") != std::string::npos ||
                        rasteriser.find("softpipe") != std::string::npos ||
                        rasteriser.find("SwiftShader") != std::string::npos;
  if (multisample_.Samples() > 0) Log::Info("Edges drawn with " + std::to_string(multisample_.Samples()) + "x multisampling");
  BuildMeshes();
  BuildUiBuffers();
  if (clock) clock->Mark("meshes");
  font_ = takeFont();
  font_.Upload();
  if (clock) clock->Mark("font");
  // An error here is reported but does not fail Init. It may date from any GL call since the error
  // was last read.
  GLenum error = glGetError();
  if (error != GL_NO_ERROR) Log::Warning("GL error " + std::to_string(error) + " while setting up the renderer");
  return true;
}

bool Renderer::BuildPrograms() {
  meshProgram_ = LinkProgram(kMeshVertex, kMeshFragment, "a_position", "a_normal", nullptr);
  uiProgram_ = LinkProgram(kUiVertex, kUiFragment, "a_position", "a_uv", "a_color");
  if (!meshProgram_ || !uiProgram_) return false;
  // A uniform the driver has optimised away yields -1, which the glUniform calls silently ignore.
  uMvp_ = glGetUniformLocation(meshProgram_, "u_mvp");
  uNormal_ = glGetUniformLocation(meshProgram_, "u_normal");
  uColor_ = glGetUniformLocation(meshProgram_, "u_color");
  uLightDir_ = glGetUniformLocation(meshProgram_, "u_lightDir");
  uLightMix_ = glGetUniformLocation(meshProgram_, "u_lightMix");
  uViewDir_ = glGetUniformLocation(meshProgram_, "u_viewDir");
  uShine_ = glGetUniformLocation(meshProgram_, "u_shine");
  uScreen_ = glGetUniformLocation(uiProgram_, "u_screen");
  uTexture_ = glGetUniformLocation(uiProgram_, "u_texture");
  return true;
}

// The shapes must be listed in the order of MeshKind, because DrawMesh uses the kind's value as an
// index into ranges_.
void Renderer::BuildMeshes() {
  // All the shapes share one vertex and one index buffer; a kind is a range of indices.
  const MeshData meshes[kMeshKinds] = {MeshBuilder::Cube(), MeshBuilder::Sphere(), MeshBuilder::Octahedron(),
                                       MeshBuilder::Quad(), MeshBuilder::Disc(),   MeshBuilder::Arrow()};
  std::vector<MeshVertex> vertices;
  std::vector<uint16_t> indices;
  for (int k = 0; k < kMeshKinds; ++k) {
    // A shape's own indices count from 0, so they are shifted by the vertices already stored. If
    // the cube brings 24 vertices and 36 indices, the sphere's range starts at index 36 and its
    // vertex 0 is written as 24. The total must fit in 16 bits.
    auto base = static_cast<uint16_t>(vertices.size());
    ranges_[k] = {static_cast<int>(indices.size()), static_cast<int>(meshes[k].indices.size())};
    vertices.insert(vertices.end(), meshes[k].vertices.begin(), meshes[k].vertices.end());
    for (uint16_t i : meshes[k].indices) indices.push_back(static_cast<uint16_t>(base + i));
  }
  glGenBuffers(1, &meshVbo_);
  glBindBuffer(GL_ARRAY_BUFFER, meshVbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(MeshVertex)), vertices.data(),
               GL_STATIC_DRAW);
  glGenBuffers(1, &meshIbo_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, meshIbo_);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint16_t)), indices.data(),
               GL_STATIC_DRAW);
}

void Renderer::BuildUiBuffers() {
  std::vector<uint16_t> indices;
  indices.reserve(kMaxUiQuads * 6);
  for (int q = 0; q < kMaxUiQuads; ++q) {
    // Two triangles split the quad along its corner 0 to corner 2 diagonal: quad 1 gets 4, 5, 6
    // and 6, 7, 4. The pattern is the same for whatever is drawn, so this buffer is filled once.
    auto b = static_cast<uint16_t>(q * 4);
    indices.insert(indices.end(), {b, static_cast<uint16_t>(b + 1), static_cast<uint16_t>(b + 2),
                                   static_cast<uint16_t>(b + 2), static_cast<uint16_t>(b + 3), b});
  }
  glGenBuffers(1, &uiIbo_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiIbo_);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint16_t)), indices.data(),
               GL_STATIC_DRAW);
  // Just the name is made now; FlushUi gives the buffer its storage.
  glGenBuffers(1, &uiVbo_);
  uiVertices_.reserve(kMaxUiQuads * 4);
}

void Renderer::WarmUp(int width, int height) {
  if (!IsReady()) return;
  SB_DRIVER_ALLOCATIONS;  // the rasteriser's compiled code
  Begin(width, height, Color{0, 0, 0, 1});
  // Scaled to a tenth under an identity view, the shapes land in the middle of clip space and
  // really produce pixels; culled or clipped ones would exercise less of the rasteriser.
  const Mat4 small = Mat4::Scale(Vec3::One() * 0.1f), view = Mat4::Identity();
  // The rasteriser's code differs by blend and depth-write state, not by shape or uniform: solid
  // and see-through cover it, and one mirrored draw the other facing.
  for (float alpha : {1.0f, 0.5f}) DrawMesh(MeshKind::Cube, small, view, Color{1, 1, 1, alpha}, 1.0f);
  // Put back to false below, since the setting outlives the frame.
  SetMirrored(true);
  DrawMesh(MeshKind::Sphere, small, view, Color{1, 1, 1, 1});
  SetMirrored(false);
  DrawRoundedRect(1, 1, 16, 16, 4, Color{1, 1, 1, 0.5f});
  DrawText("0", 1, 16, 16, Color{1, 1, 1, 1});
  End();
  // Without this wait the driver could put the work off until a later frame.
  glFinish();
}

void Renderer::Begin(int width, int height, Color clear) {
  // A window of size 0 would otherwise make EnterUiMode divide by zero.
  width_ = std::max(width, 1);
  height_ = std::max(height, 1);
  stats_ = {};
  mode_ = Mode::None;  // other code may have touched GL state between frames
  lightDirty_ = true;
  shine_ = -1;
  uiVertices_.clear();
  const bool affordable = !softwareRasteriser_ || width_ * height_ <= multisampleMaxPixels;
  // Comes before the viewport and the clear so that both act on the framebuffer this frame is
  // drawn into.
  multisample_.Bind(width_, height_, affordable);
  glViewport(0, 0, width_, height_);
  glClearColor(clear.r, clear.g, clear.b, clear.a);
  // Set directly, not through SetDepthWrite, which would skip the call if the remembered value
  // already said true. glClear obeys the depth mask, so with it off the old depths would survive
  // into this frame.
  depthWrite_ = true;
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_BLEND);
  // Colour blends by alpha; the framebuffer's own alpha stays opaque, so screenshots are too.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

void Renderer::SetArea(int width, int height) {
  FlushUi();  // what was drawn before stays where it was drawn
  width_ = std::max(width, 1);
  height_ = std::max(height, 1);
  // GL counts rows from the bottom, so an origin of 0, 0 selects the framebuffer's lowest rows.
  glViewport(0, 0, width_, height_);
  if (mode_ == Mode::Ui) mode_ = Mode::None;  // the interface's scale is set on entering its mode
}

// Does nothing when already in mesh mode, so consecutive meshes pay just for their own uniforms.
// The vertex buffer is bound before the attribute pointers because each pointer records the buffer
// bound at that moment.
void Renderer::EnterMeshMode() {
  if (mode_ == Mode::Mesh) return;
  mode_ = Mode::Mesh;
  glUseProgram(meshProgram_);
  glBindBuffer(GL_ARRAY_BUFFER, meshVbo_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, meshIbo_);
  glEnableVertexAttribArray(kPosition);
  glEnableVertexAttribArray(kSecond);
  // The mesh program has no third attribute, and the slot may still be enabled from interface
  // mode.
  glDisableVertexAttribArray(kColor);
  glVertexAttribPointer(kPosition, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                        reinterpret_cast<const void*>(offsetof(MeshVertex, position)));
  glVertexAttribPointer(kSecond, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                        reinterpret_cast<const void*>(offsetof(MeshVertex, normal)));
  glEnable(GL_DEPTH_TEST);
  // With less-or-equal, a later mesh at exactly the same depth draws over the earlier one.
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  // The meshes wind outward-counter-clockwise in the left-handed world, which is clockwise on
  // screen; a mirrored view turns that round.
  glFrontFace(mirrored_ ? GL_CCW : GL_CW);
  // Uniforms belong to the program in use, so they have to wait until glUseProgram above. The
  // program keeps them while the interface draws, hence the flag instead of sending them on each
  // entry.
  if (lightDirty_) {
    glUniform3f(uLightDir_, lightDir_.x, lightDir_.y, lightDir_.z);
    glUniform2f(uLightMix_, ambient_, diffuse_);
    glUniform3f(uViewDir_, viewDir_.x, viewDir_.y, viewDir_.z);
    lightDirty_ = false;
  }
}

void Renderer::EnterUiMode() {
  if (mode_ == Mode::Ui) return;
  mode_ = Mode::Ui;
  glUseProgram(uiProgram_);
  glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiIbo_);
  glEnableVertexAttribArray(kPosition);
  glEnableVertexAttribArray(kSecond);
  glEnableVertexAttribArray(kColor);
  glVertexAttribPointer(kPosition, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                        reinterpret_cast<const void*>(offsetof(UiVertex, x)));
  glVertexAttribPointer(kSecond, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                        reinterpret_cast<const void*>(offsetof(UiVertex, u)));
  // GL_TRUE scales the bytes back to 0..1 for the shader, the reverse of ToByte.
  glVertexAttribPointer(kColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(UiVertex),
                        reinterpret_cast<const void*>(offsetof(UiVertex, r)));
  // Turning the test off also stops depth writes, so the interface leaves the meshes' depths as
  // they were, whatever the depth mask says.
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, font_.Texture());
  glUniform1i(uTexture_, 0);
  // Read just on entering the mode, so a change of width_ or height_ must also leave it, as
  // SetArea does.
  glUniform2f(uScreen_, 2.0f / width_, 2.0f / height_);
}

// Outside mesh mode the value is simply kept, and EnterMeshMode applies it. Begin does not reset
// it, so a caller that turns it on has to turn it off again.
void Renderer::SetMirrored(bool mirrored) {
  if (mirrored == mirrored_) return;
  mirrored_ = mirrored;
  if (mode_ == Mode::Mesh) glFrontFace(mirrored_ ? GL_CCW : GL_CW);
}

// The early return relies on depthWrite_ matching GL's own mask, so changes within a frame have to
// go through here.
void Renderer::SetDepthWrite(bool on) {
  if (on == depthWrite_) return;
  depthWrite_ = on;
  glDepthMask(on ? GL_TRUE : GL_FALSE);
}

void Renderer::SetViewDirection(Vec3 towardViewer) {
  Vec3 d = Vec3::Normalize(towardViewer);
  // An unchanged direction returns early, so calling this each frame costs no extra mode switch or
  // upload.
  if (d == viewDir_) return;
  viewDir_ = d;
  lightDirty_ = true;
  if (mode_ == Mode::Mesh) mode_ = Mode::None;  // the uniforms are set on entering mesh mode
}

void Renderer::DrawMesh(MeshKind kind, const Mat4& model, const Mat4& viewProjection, Color color, float shine) {
  if (!IsReady()) return;
  FlushUi();  // what was drawn before stays beneath
  EnterMeshMode();
  // The small margin lets a colour that is opaque but for rounding still write depth. See-through
  // meshes are tested against depth but leave it alone, so they do not hide what is drawn after
  // them; draw them after the solid ones.
  SetDepthWrite(color.a >= 0.999f);
  Mat4 mvp = viewProjection * model;
  float normal[9];
  // Built from the model matrix alone, so normals come out in world space, where the light and
  // view directions are given.
  CameraMath::NormalMatrix(model, normal);
  glUniformMatrix4fv(uMvp_, 1, GL_FALSE, mvp.m);
  glUniformMatrix3fv(uNormal_, 1, GL_FALSE, normal);
  glUniform4f(uColor_, color.r, color.g, color.b, color.a);
  if (shine != shine_) {
    shine_ = shine;
    glUniform1f(uShine_, shine);
  }
  // The range counts indices while GL wants a byte offset, hence the multiplication by the index
  // size: a range starting at index 36 begins at byte 72.
  const MeshRange& range = ranges_[static_cast<int>(kind)];
  glDrawElements(GL_TRIANGLES, range.indexCount, GL_UNSIGNED_SHORT,
                 reinterpret_cast<const void*>(static_cast<uintptr_t>(range.firstIndex) * sizeof(uint16_t)));
  ++stats_.meshDraws;
}

void Renderer::PushQuad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
                        Color color) {
  // Checked before adding, so the batch cannot outgrow the index buffer: at 16380 vertices one
  // more quad fits, at 16384 the batch is sent first. The corners then go round from the top-left
  // by way of the top-right, as the index pattern expects.
  if (uiVertices_.size() + 4 > static_cast<size_t>(kMaxUiQuads) * 4) FlushUi();
  const uint8_t r = ToByte(color.r), g = ToByte(color.g), b = ToByte(color.b), a = ToByte(color.a);
  uiVertices_.push_back({x0, y0, u0, v0, r, g, b, a});
  uiVertices_.push_back({x1, y0, u1, v0, r, g, b, a});
  uiVertices_.push_back({x1, y1, u1, v1, r, g, b, a});
  uiVertices_.push_back({x0, y1, u0, v1, r, g, b, a});
}

void Renderer::PushTriangle(Vec2 a, Vec2 b, Vec2 c, Color color) {
  // A quad whose last two corners coincide: the batch stays one index pattern.
  if (uiVertices_.size() + 4 > static_cast<size_t>(kMaxUiQuads) * 4) FlushUi();
  const Vec2 uv = font_.SolidUv();
  const uint8_t r = ToByte(color.r), g = ToByte(color.g), bl = ToByte(color.b), al = ToByte(color.a);
  // The index pattern reads these as a, b, c and c, c, a; the second triangle has no area and
  // draws nothing.
  for (Vec2 p : {a, b, c, c}) uiVertices_.push_back({p.x, p.y, uv.x, uv.y, r, g, bl, al});
}

void Renderer::DrawRect(float x, float y, float w, float h, Color color) {
  if (w <= 0 || h <= 0 || color.a <= 0) return;
  // All four corners share one uv, so the whole rectangle samples the same solid spot.
  const Vec2 uv = font_.SolidUv();
  PushQuad(x, y, x + w, y + h, uv.x, uv.y, uv.x, uv.y, color);
}

void Renderer::DrawRoundedRect(float x, float y, float w, float h, float radius, Color color) {
  radius = std::clamp(radius, 0.0f, std::min(w, h) * 0.5f);
  // An arc of less than half a pixel would not show, so a plain rectangle saves the corner
  // triangles.
  if (radius < 0.5f) {
    DrawRect(x, y, w, h, color);
    return;
  }
  if (w <= 0 || h <= 0 || color.a <= 0) return;
  // A full-height middle and two side strips that stop short of the corners. Nothing overlaps, so
  // a see-through colour is not blended twice. For 40 x 20 with radius 5 these are 30 x 20 and
  // twice 5 x 10, leaving four 5 x 5 corners for the fans.
  DrawRect(x + radius, y, w - 2 * radius, h, color);
  DrawRect(x, y + radius, radius, h - 2 * radius, color);
  DrawRect(x + w - radius, y + radius, radius, h - 2 * radius, color);
  ForEachCornerStep(x, y, w, h, radius, [&](Vec2 c, Vec2 d0, Vec2 d1) {
    PushTriangle(c, c + d0 * radius, c + d1 * radius, color);
  });
}

void Renderer::DrawRoundedFrame(float x, float y, float w, float h, float radius, float thickness, Color color) {
  if (w <= 0 || h <= 0 || thickness <= 0 || color.a <= 0) return;
  radius = std::clamp(radius, thickness, std::min(w, h) * 0.5f);
  // The corner arcs' inner radius: radius 8 with thickness 2 gives 6, so the band is as wide round
  // the bend as along the sides.
  const float t = thickness, inner = radius - t;
  DrawRect(x + radius, y, w - 2 * radius, t, color);
  DrawRect(x + radius, y + h - t, w - 2 * radius, t, color);
  DrawRect(x, y + radius, t, h - 2 * radius, color);
  DrawRect(x + w - t, y + radius, t, h - 2 * radius, color);
  // A step of the ring is a four-sided patch, cut into two triangles along the line from its outer
  // start to its inner end.
  ForEachCornerStep(x, y, w, h, radius, [&](Vec2 c, Vec2 d0, Vec2 d1) {
    PushTriangle(c + d0 * radius, c + d1 * radius, c + d1 * inner, color);
    PushTriangle(c + d0 * radius, c + d1 * inner, c + d0 * inner, color);
  });
}

void Renderer::DrawHand(float x, float y, float size, Color fill, Color outline) {
  // Pieces in the unit square (y down): the raised index finger, three folded fingers, the palm
  // and the thumb, as rounded rectangles; each is drawn grown by the outline's width first.
  struct Piece {
    float x0, y0, x1, y1, radius;
  };
  static constexpr Piece kPieces[] = {
      {0.36f, 0.04f, 0.56f, 0.62f, 0.10f},  // index finger
      {0.55f, 0.36f, 0.71f, 0.62f, 0.08f},  // folded fingers
      {0.70f, 0.41f, 0.85f, 0.64f, 0.075f},
      {0.83f, 0.47f, 0.96f, 0.67f, 0.065f},
      {0.30f, 0.50f, 0.96f, 0.96f, 0.16f},  // palm
      {0.10f, 0.50f, 0.40f, 0.72f, 0.11f},  // thumb
  };
  const float border = 0.045f;
  // The whole outline goes down before any fill, so the borders between neighbouring pieces are
  // covered and just the outer contour stays. At size 100 the border is 4.5 pixels, and the index
  // finger's 36 to 56 span grows to 31.5 to 60.5.
  for (int pass = 0; pass < 2; ++pass) {
    const float grow = pass == 0 ? border : 0;
    const Color c = pass == 0 ? outline : fill;
    for (const Piece& p : kPieces)
      DrawRoundedRect(x + (p.x0 - grow) * size, y + (p.y0 - grow) * size, (p.x1 - p.x0 + 2 * grow) * size,
                      (p.y1 - p.y0 + 2 * grow) * size, (p.radius + grow) * size, c);
  }
}

void Renderer::DrawText(std::string_view text, float x, float y, float pixelHeight, Color color, TextAlign align) {
  if (!font_.IsLoaded() || text.empty() || pixelHeight <= 0 || color.a <= 0) return;
  // Layout starts from the left end, so x moves back by the measured width or half of it: text 80
  // wide at x = 200 starts at 160 when centred and at 120 when right-aligned.
  if (align != TextAlign::Left) {
    float width = font_.Measure(text, pixelHeight);
    x -= align == TextAlign::Center ? width * 0.5f : width;
  }
  font_.Layout(text, x, y, pixelHeight, [&](const GlyphQuad& q) {
    PushQuad(q.x0, q.y0, q.x1, q.y1, q.u0, q.v0, q.u1, q.v1, color);
  });
}

void Renderer::DrawTextWithHalo(std::string_view text, float x, float baseline, float px, Color color,
                                TextAlign align) {
  // Text over the world may land on any path colour, from pale tops to dark sides: a soft halo of
  // the opposite lightness keeps it readable on all of them.
  // Dark or light, whichever stands further from the text's own luminance (they cross at 0.18).
  auto linear = [](float c) { return c <= 0.04f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); };
  // Luminance is a weighted sum of linear light, so the sRGB channels are decoded first. A mid
  // grey of 0.5 decodes to about 0.21 and so still gets the dark halo.
  const float luminance = 0.2126f * linear(color.r) + 0.7152f * linear(color.g) + 0.0722f * linear(color.b);
  const Color halo = luminance > 0.18f ? Color{0.04f, 0.05f, 0.07f, 0.5f * color.a} : Color{1, 1, 1, 0.5f * color.a};
  // 5% of the text height but at least a pixel: 2 at height 40, and 1 from height 20 down.
  const float r = std::max(1.0f, px * 0.05f);
  static const Vec2 kRing[8] = {{1, 0}, {0.71f, 0.71f}, {0, 1}, {-0.71f, 0.71f}, {-1, 0}, {-0.71f, -0.71f}, {0, -1}, {0.71f, -0.71f}};
  // The half-transparent copies overlap and build up, two layers covering 75% of what lies
  // beneath, so the halo is denser where they meet. With the text itself this takes nine quads per
  // glyph.
  for (Vec2 d : kRing) DrawText(text, x + d.x * r, baseline + d.y * r, px, halo, align);
  DrawText(text, x, baseline, px, color, align);
}

void Renderer::DrawTextWithOutline(std::string_view text, float x, float baseline, float px, Color color,
                                   Color outline, TextAlign align) {
  // Wider than the halo: 1.8 pixels at height 20, with a floor of 1.5 for smaller text.
  const float r = std::max(1.5f, px * 0.09f);
  const Color ring{outline.r, outline.g, outline.b, outline.a * color.a};
  // Twelve copies 30 degrees apart close into a ring, at a cost of thirteen quads per glyph with
  // the text on top.
  for (int k = 0; k < 12; ++k) {
    const float a = 2 * kPi * static_cast<float>(k) / 12;
    DrawText(text, x + std::cos(a) * r, baseline + std::sin(a) * r, px, ring, align);
  }
  DrawText(text, x, baseline, px, color, align);
}

void Renderer::FlushUi() {
  // DrawMesh flushes on each call; returning here keeps a run of meshes from bouncing through
  // interface mode.
  if (uiVertices_.empty()) return;
  // Must precede the upload, since it binds the buffer that glBufferData fills.
  EnterUiMode();
  // A fresh store each flush, so a later flush never waits for the GPU to finish with an earlier one.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(uiVertices_.size() * sizeof(UiVertex)), uiVertices_.data(),
               GL_STREAM_DRAW);
  auto quads = static_cast<GLsizei>(uiVertices_.size() / 4);
  glDrawElements(GL_TRIANGLES, quads * 6, GL_UNSIGNED_SHORT, nullptr);
  ++stats_.uiBatches;
  stats_.uiQuads += quads;
  // Clearing keeps the vector's capacity, so later batches reuse the memory.
  uiVertices_.clear();
}

void Renderer::End() {
  // The remaining interface quads must be drawn while the frame's target is still bound, ahead of
  // Resolve.
  FlushUi();
  // Leaves the depth mask on for code that uses the context between frames.
  SetDepthWrite(true);
  mode_ = Mode::None;
  multisample_.Resolve();
}

Mat4 Renderer::OrthoViewProjection(Vec3 camPos, Quat camRot, float orthoSize, float aspect, float nearZ,
                                   float farZ) {
  return CameraMath::OrthoViewProjection(camPos, camRot, orthoSize, aspect, nearZ, farZ);
}

}  // namespace sb
