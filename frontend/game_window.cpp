/*
 * Opens a GLFW window with an OpenGL ES 2.0 context and passes its events to an input collector.
 * Construction starts GLFW, tries several context setups, then installs the callbacks; PollEvents
 * later runs those callbacks, which find their GameWindow through the window's user pointer. GLFW
 * itself is shared by the whole process: a count of live GameWindow objects decides when it is
 * shut down. If opening fails, window_ stays null, and the public methods that use it test for
 * that.
 */
#include "frontend/game_window.h"

#include <GLES2/gl2.h>
#include <GLFW/glfw3.h>

#include <string>

#include "engine/log.h"
#include "frontend/driver_allocations.h"

namespace sb {
namespace {

int liveWindows = 0;
bool glfwUp = false;
// While probing, GLFW errors are expected and kept instead of logged.
bool quietErrors = false;
// The callback fills this even while quiet, and OpenWindow collects it to explain why its attempts
// failed.
std::string lastError;

void OnGlfwError(int code, const char* description) {
  lastError = "GLFW error " + std::to_string(code) + ": " + (description ? description : "");
  if (!quietErrors) Log::Error(lastError);
}

bool InitGlfw() {
  if (glfwUp) return true;
  SB_DRIVER_ALLOCATIONS;
  // Set before glfwInit, which GLFW permits, so that a failure to start is reported too. glfwUp
  // stays false then, and a later call tries again.
  glfwSetErrorCallback(OnGlfwError);
  glfwUp = glfwInit() == GLFW_TRUE;
  return glfwUp;
}

void SetContextHints(const WindowOptions& options, int creationApi, int samples) {
  // Hints persist from one window creation to the next, so each attempt starts again from the
  // defaults.
  glfwDefaultWindowHints();
  glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 2);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
  glfwWindowHint(GLFW_CONTEXT_CREATION_API, creationApi);
  glfwWindowHint(GLFW_RESIZABLE, GLFW_TRUE);
  glfwWindowHint(GLFW_VISIBLE, options.visible ? GLFW_TRUE : GLFW_FALSE);
  glfwWindowHint(GLFW_DEPTH_BITS, 24);
  glfwWindowHint(GLFW_ALPHA_BITS, 8);
  glfwWindowHint(GLFW_SAMPLES, samples);
}

}  // namespace

bool GameWindow::DisplayAvailable() {
  if (glfwUp) return true;
  quietErrors = true;
  bool ok = InitGlfw();
  quietErrors = false;
  return ok;  // GLFW stays up for the window that usually follows; the last window ends it
}

GameWindow::GameWindow(const WindowOptions& options) {
  // Counted before the early returns, because the destructor takes one off even when no window was
  // opened.
  ++liveWindows;
  if (!InitGlfw()) {
    Log::Error("Cannot start GLFW: no display to open the window on");
    return;
  }
  if (!OpenWindow(options)) return;
  InstallCallbacks();
  // The swap interval applies to the current context, so the context must be made current first.
  glfwMakeContextCurrent(window_);
  glfwSwapInterval(1);
  glfwGetWindowPos(window_, &windowedX_, &windowedY_);
  glfwGetWindowSize(window_, &windowedWidth_, &windowedHeight_);
}

GameWindow::~GameWindow() {
  SB_DRIVER_ALLOCATIONS;
  // The window goes before GLFW does, and GLFW stays up while another GameWindow lives.
  if (window_) glfwDestroyWindow(window_);
  if (--liveWindows == 0 && glfwUp) {
    glfwTerminate();
    glfwUp = false;
  }
}

bool GameWindow::OpenWindow(const WindowOptions& options) {
  // The native API (GLX on X11) first; Mesa's EGL when that cannot give a GLES context.
  SB_DRIVER_ALLOCATIONS;
  // Each with multisampling first (smooth edges), then without where the driver has none.
  const int apis[] = {GLFW_NATIVE_CONTEXT_API, GLFW_EGL_CONTEXT_API};
  std::string failures;
  for (int api : apis) {
    // With 4 samples the order is native 4, native 0, EGL 4, EGL 0. With 0 asked for, the break
    // below keeps each API from being tried twice; a negative count skips straight to 0.
    for (int samples : {options.samples, 0}) {
      if (samples < 0) continue;
      SetContextHints(options, api, samples);
      // A failed attempt is expected here, so its error is logged only if they all fail.
      quietErrors = true;
      window_ = glfwCreateWindow(options.width, options.height, options.title.c_str(), nullptr, nullptr);
      quietErrors = false;
      if (window_) {
        LogContext(api);
        return true;
      }
      failures += (failures.empty() ? "" : "; ") + lastError;
      if (samples == 0) break;
    }
  }
  Log::Error("Cannot open an OpenGL ES 2.0 window: " + failures);
  return false;
}

void GameWindow::LogContext(int api) {
  // glGetString and glGetIntegerv answer for the current context, so this comes first.
  glfwMakeContextCurrent(window_);
  const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  GLint samples = 0;
  glGetIntegerv(GL_SAMPLES, &samples);
  Log::Info(std::string("Window context: ") + (version ? version : "?") + " on " + (renderer ? renderer : "?") +
            (api == GLFW_EGL_CONTEXT_API ? " (EGL)" : "") +
            (samples > 1 ? ", " + std::to_string(samples) + "x multisampling" : ""));
}

void GameWindow::InstallCallbacks() {
  // The callbacks reach the object through this pointer, so it must be set before an event can
  // arrive. The class cannot be copied, so the address stays good for the window's life.
  glfwSetWindowUserPointer(window_, this);
  glfwSetMouseButtonCallback(window_, OnMouseButton);
  glfwSetCursorPosCallback(window_, OnCursor);
  glfwSetKeyCallback(window_, OnKey);
  glfwSetWindowFocusCallback(window_, OnFocus);
  glfwSetWindowIconifyCallback(window_, OnIconify);
}

GameWindow& GameWindow::From(GLFWwindow* w) { return *static_cast<GameWindow*>(glfwGetWindowUserPointer(w)); }

// Without a window this is true, so a loop that tests it ends at once.
bool GameWindow::ShouldClose() const { return !window_ || glfwWindowShouldClose(window_); }

const WindowFrame& GameWindow::PollEvents() {
  // Must come before the poll: the callbacks run inside glfwPollEvents, and clearing the flags
  // afterwards would lose the presses just gathered.
  input_.BeginFrame();
  if (window_) glfwPollEvents();
  return input_.Frame();
}

void GameWindow::SwapBuffers() {
  if (window_) glfwSwapBuffers(window_);
}

void GameWindow::FramebufferSize(int& width, int& height) const {
  // Both sizes read 0 when there is no window.
  width = height = 0;
  if (window_) glfwGetFramebufferSize(window_, &width, &height);
}

double GameWindow::Now() { return glfwGetTime(); }

bool GameWindow::IsFullscreen() const { return window_ && glfwGetWindowMonitor(window_) != nullptr; }

void GameWindow::ToggleFullscreen() {
  if (!window_) return;
  if (IsFullscreen()) {
    glfwSetWindowMonitor(window_, nullptr, windowedX_, windowedY_, windowedWidth_, windowedHeight_, 0);
    return;
  }
  GLFWmonitor* monitor = glfwGetPrimaryMonitor();
  const GLFWvidmode* mode = monitor ? glfwGetVideoMode(monitor) : nullptr;
  if (!mode) {
    Log::Warning("No monitor to go fullscreen on");
    return;
  }
  // Saved before the switch, since afterwards GLFW would report the fullscreen placement; leaving
  // fullscreen puts the window back here.
  glfwGetWindowPos(window_, &windowedX_, &windowedY_);
  glfwGetWindowSize(window_, &windowedWidth_, &windowedHeight_);
  glfwSetWindowMonitor(window_, monitor, 0, 0, mode->width, mode->height, mode->refreshRate);
}

void GameWindow::CursorScale(float& sx, float& sy) const {
  int ww = 0, wh = 0, fw = 0, fh = 0;
  glfwGetWindowSize(window_, &ww, &wh);
  glfwGetFramebufferSize(window_, &fw, &fh);
  // A framebuffer 1080 wide over a window 540 wide gives 2, so a cursor at x = 100 is pixel 200. A
  // window side of 0 gives 1 instead of a division by zero.
  sx = ww > 0 ? static_cast<float>(fw) / ww : 1.0f;
  sy = wh > 0 ? static_cast<float>(fh) / wh : 1.0f;
}

void GameWindow::OnMouseButton(GLFWwindow* w, int button, int action, int) {
  // X11 delivers touch as the left button.
  if (button != GLFW_MOUSE_BUTTON_LEFT) return;
  GameWindow& self = From(w);
  // The motions before this button, handled in order, say where it came. Asking the display now
  // would give where the pointer has gone since: a click on an advert's Skip followed at once by
  // one on Play, both handled in one poll, would both be heard on Play.
  if (!self.cursorSeen_) {
    double x = 0, y = 0;
    glfwGetCursorPos(w, &x, &y);
    // Going through OnCursor scales the position to pixels and sets cursorSeen_, so the display is
    // not asked again for this window.
    OnCursor(w, x, y);
  }
  self.input_.OnPrimaryButton(action == GLFW_PRESS);
}

void GameWindow::OnCursor(GLFWwindow* w, double x, double y) {
  GameWindow& self = From(w);
  self.cursorSeen_ = true;
  float sx = 1, sy = 1;
  self.CursorScale(sx, sy);
  self.input_.OnCursor(x, y, sx, sy);
}

void GameWindow::OnKey(GLFWwindow* w, int key, int, int action, int) {
  if (action != GLFW_PRESS) return;  // key repeat is no new tap
  GameWindow& self = From(w);
  switch (key) {
    case GLFW_KEY_SPACE:
    case GLFW_KEY_ENTER:
    case GLFW_KEY_KP_ENTER: self.input_.OnTapKey(); break;
    case GLFW_KEY_ESCAPE: self.input_.OnBackKey(); break;
    case GLFW_KEY_F11: self.ToggleFullscreen(); break;
    default: break;
  }
}

// The collector treats lost focus as the release of a held button, and works out paused from focus
// and iconify together.
void GameWindow::OnFocus(GLFWwindow* w, int focused) { From(w).input_.OnFocus(focused == GLFW_TRUE); }

void GameWindow::OnIconify(GLFWwindow* w, int iconified) { From(w).input_.OnIconify(iconified == GLFW_TRUE); }

}  // namespace sb
