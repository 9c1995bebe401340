#pragma once
// The desktop window: a GLFW window with an OpenGL ES 2.0 context, and its input gathered per frame.
#include <string>

#include "frontend/input_collector.h"

struct GLFWwindow;

namespace sb {

struct WindowOptions {
  int width = 540;
  int height = 960;
  std::string title = "Switchback";
  bool visible = true;  // false for offscreen screenshots; drawing and reading back still work
  // Multisampling of the window itself; 0 by default, as the renderer draws smooth edges offscreen.
  int samples = 0;
};

class GameWindow {
 public:
  explicit GameWindow(const WindowOptions& options = {});
  ~GameWindow();
  GameWindow(const GameWindow&) = delete;
  GameWindow& operator=(const GameWindow&) = delete;

  // True when GLFW can start, i.e. a display is there to open windows on.
  static bool DisplayAvailable();

  // False when the window or its context could not be made (already logged).
  bool IsOpen() const { return window_ != nullptr; }
  bool ShouldClose() const;
  // Starts a new input frame and handles pending events; returns that frame's input.
  const WindowFrame& PollEvents();
  const WindowFrame& Frame() const { return input_.Frame(); }
  void SwapBuffers();
  // Drawable size in pixels (can differ from the window size on scaled displays).
  void FramebufferSize(int& width, int& height) const;
  void ToggleFullscreen();
  bool IsFullscreen() const;
  // Seconds since GLFW started, for frame timing.
  static double Now();

 private:
  static void OnMouseButton(GLFWwindow* w, int button, int action, int mods);
  static void OnCursor(GLFWwindow* w, double x, double y);
  static void OnKey(GLFWwindow* w, int key, int scancode, int action, int mods);
  static void OnFocus(GLFWwindow* w, int focused);
  static void OnIconify(GLFWwindow* w, int iconified);
  static GameWindow& From(GLFWwindow* w);
  bool OpenWindow(const WindowOptions& options);
  void InstallCallbacks();
  void LogContext(int api);
  void CursorScale(float& sx, float& sy) const;

  GLFWwindow* window_ = nullptr;
  InputCollector input_;
  // Whether a motion or an entry has said where the pointer is; until one has, a button asks.
  bool cursorSeen_ = false;
  int windowedX_ = 0, windowedY_ = 0, windowedWidth_ = 0, windowedHeight_ = 0;
};

}  // namespace sb
