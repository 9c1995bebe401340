#pragma once
// The page's canvas: a WebGL 1 context (OpenGL ES 2 to the renderer), sized to the device's pixels,
// and the browser's touch, mouse, key and visibility events gathered per frame.
#include <emscripten/html5.h>

#include <functional>

#include "frontend/input_collector.h"
#include "frontend/primary_touch.h"

namespace sb {

class WebCanvas {
 public:
  // selector: the canvas element, e.g. "#canvas".
  explicit WebCanvas(const char* selector);
  ~WebCanvas();
  WebCanvas(const WebCanvas&) = delete;
  WebCanvas& operator=(const WebCanvas&) = delete;

  // False when the browser gave no WebGL context (already logged).
  bool IsOpen() const { return context_ > 0; }
  // The input of the frame about to run: the events that arrived since the last call.
  WindowFrame TakeFrame();
  // Called at once when the page is hidden (true) or shown again: a hidden page gets no frames to
  // notice it in.
  void SetVisibilityHandler(std::function<void(bool hidden)> handler) { onVisibility_ = std::move(handler); }
  // Called when the browser gives the WebGL context back after taking it (phones do, under memory
  // pressure or in the background): every GL object is gone and must be made again.
  void SetRestoreHandler(std::function<void()> handler) { onRestore_ = std::move(handler); }
  // True between the browser taking the context and giving it back: nothing can be drawn.
  bool ContextLost() const { return lost_; }
  // Matches the drawing buffer to the element's CSS size times the device pixel ratio; returns it.
  void SyncSize(int& width, int& height);
  // Drawing-buffer pixels per CSS pixel, as SyncSize found it.
  float PixelRatio() const { return static_cast<float>(scale_); }

 private:
  void Press(double cssX, double cssY);
  void Release();
  void OnPointer(double cssX, double cssY);
  void OnHidden(bool hidden);
  void InstallCallbacks();
  static int OnTouch(int type, const EmscriptenTouchEvent* e, void* self);
  static int OnMouse(int type, const EmscriptenMouseEvent* e, void* self);
  static int OnKey(int type, const EmscriptenKeyboardEvent* e, void* self);
  static int OnContextLost(int type, const void* reserved, void* self);
  static int OnContextRestored(int type, const void* reserved, void* self);
  static int OnVisibility(int type, const EmscriptenVisibilityChangeEvent* e, void* self);

  const char* selector_;
  int context_ = 0;
  InputCollector input_;
  PrimaryTouch touch_{input_};
  double scale_ = 1;   // drawing-buffer pixels per CSS pixel
  std::function<void(bool)> onVisibility_;
  std::function<void()> onRestore_;
  bool lost_ = false;
};

}  // namespace sb
