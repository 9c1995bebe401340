/*
 * Turns browser events into per-frame game input and keeps the WebGL context and drawing buffer
 * fit to draw with. Static handlers get the canvas back through the pointer given at registration,
 * then feed one input collector, touches by way of the primary-touch tracker, until TakeFrame
 * empties it. Pointer positions are scaled from CSS to buffer pixels with the ratio SyncSize last
 * read, so SyncSize has to run each frame for them to match the picture. Visibility changes and a
 * restored context go straight to the owner's handlers, without waiting for a frame.
 */
#include "frontend/web/web_canvas.h"

#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "engine/log.h"

namespace sb {
namespace {

// The pointer is the one InstallCallbacks registered, so the canvas must stay at one address while
// its listeners exist.
WebCanvas& From(void* self) { return *static_cast<WebCanvas*>(self); }

// Compares code, the physical key, so the keyboard layout makes no difference.
bool IsTapKey(const EmscriptenKeyboardEvent& e) {
  return std::strcmp(e.code, "Space") == 0 || std::strcmp(e.code, "Enter") == 0 ||
         std::strcmp(e.code, "NumpadEnter") == 0;
}

}  // namespace

WebCanvas::WebCanvas(const char* selector) : selector_(selector) {
  EmscriptenWebGLContextAttributes attrs;
  emscripten_webgl_init_context_attributes(&attrs);
  attrs.alpha = EM_FALSE;  // the page behind never shows through
  attrs.depth = EM_TRUE;
  attrs.antialias = EM_TRUE;
  // Keeps the last frame readable between frames: screenshots and the page's checks read it back.
  attrs.preserveDrawingBuffer = EM_TRUE;
  attrs.majorVersion = 1;
  context_ = emscripten_webgl_create_context(selector_, &attrs);
  // Failures come back as zero or negative. Storing 0 makes IsOpen false and keeps the destructor
  // from destroying a context that was never made; no listeners are installed either.
  if (context_ <= 0) {
    Log::Error("This browser gave no WebGL context (" + std::to_string(context_) + ")");
    context_ = 0;
    return;
  }
  emscripten_webgl_make_context_current(context_);
  InstallCallbacks();
}

WebCanvas::~WebCanvas() {
  // Listeners go first, so that no event reaches a canvas being destroyed. This removes every
  // listener set through Emscripten's HTML5 API, not just this object's.
  emscripten_html5_remove_all_event_listeners();
  if (context_) emscripten_webgl_destroy_context(context_);
}

void WebCanvas::InstallCallbacks() {
  // Returning true from a handler cancels the browser's own reaction: no scrolling, zooming or
  // emulated mouse events after a touch.
  emscripten_set_touchstart_callback(selector_, this, EM_TRUE, OnTouch);
  emscripten_set_touchend_callback(selector_, this, EM_TRUE, OnTouch);
  emscripten_set_touchmove_callback(selector_, this, EM_TRUE, OnTouch);
  emscripten_set_touchcancel_callback(selector_, this, EM_TRUE, OnTouch);
  emscripten_set_mousedown_callback(selector_, this, EM_TRUE, OnMouse);
  emscripten_set_mousemove_callback(selector_, this, EM_TRUE, OnMouse);
  // A press dragged off the canvas still ends.
  emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, OnMouse);
  // A canvas hears keys only while it has focus; the document hears them without it.
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, EM_TRUE, OnKey);
  emscripten_set_visibilitychange_callback(this, EM_TRUE, OnVisibility);
  // Handled (true) so that the browser will give the context back.
  emscripten_set_webglcontextlost_callback(selector_, this, EM_TRUE, OnContextLost);
  emscripten_set_webglcontextrestored_callback(selector_, this, EM_TRUE, OnContextRestored);
}

int WebCanvas::OnContextLost(int, const void*, void* self) {
  Log::Warning("The browser took the WebGL context; drawing stops until it gives it back");
  From(self).lost_ = true;
  return EM_TRUE;
}

int WebCanvas::OnContextRestored(int, const void*, void* self) {
  WebCanvas& canvas = From(self);
  Log::Info("WebGL context back: rebuilding the renderer");
  canvas.lost_ = false;
  // Made current before the handler runs, since the handler creates GL objects and they belong to
  // whichever context is current.
  emscripten_webgl_make_context_current(canvas.context_);
  if (canvas.onRestore_) canvas.onRestore_();
  return EM_TRUE;
}

WindowFrame WebCanvas::TakeFrame() {
  WindowFrame frame = input_.Frame();
  input_.BeginFrame();
  return frame;
}

void WebCanvas::SyncSize(int& width, int& height) {
  double cssWidth = 0, cssHeight = 0;
  emscripten_get_element_css_size(selector_, &cssWidth, &cssHeight);
  scale_ = emscripten_get_device_pixel_ratio();
  if (scale_ <= 0) scale_ = 1;
  int wantWidth = std::max(1, static_cast<int>(std::lround(cssWidth * scale_)));
  int wantHeight = std::max(1, static_cast<int>(std::lround(cssHeight * scale_)));
  emscripten_get_canvas_element_size(selector_, &width, &height);
  // Setting a canvas's size clears it even when the size is the same, so it is set only on a
  // change.
  if (width != wantWidth || height != wantHeight) {
    emscripten_set_canvas_element_size(selector_, wantWidth, wantHeight);
    width = wantWidth;
    height = wantHeight;
  }
}

void WebCanvas::OnPointer(double cssX, double cssY) {
  input_.OnCursor(cssX, cssY, static_cast<float>(scale_), static_cast<float>(scale_));
}

void WebCanvas::Press(double cssX, double cssY) {
  // The cursor moves first, so the press lands where the button went down and not at the last move
  // seen.
  OnPointer(cssX, cssY);
  input_.OnPrimaryButton(true);
}

// Needs no position: mouse-up is heard on the window, whose coordinates are not the canvas's.
void WebCanvas::Release() { input_.OnPrimaryButton(false); }

void WebCanvas::OnHidden(bool hidden) {
  // The end of a press held while hiding never arrives.
  if (hidden) {
    touch_.Abandon();
    Release();
  }
  if (onVisibility_) onVisibility_(hidden);
}

int WebCanvas::OnTouch(int type, const EmscriptenTouchEvent* e, void* self) {
  WebCanvas& canvas = From(self);
  const auto scale = static_cast<float>(canvas.scale_);
  for (int i = 0; i < e->numTouches; ++i) {
    const EmscriptenTouchPoint& t = e->touches[i];
    // The event also lists fingers that are merely resting; without this check, a second finger
    // landing would report the first as down again.
    if (!t.isChanged) continue;
    const float x = static_cast<float>(t.targetX) * scale, y = static_cast<float>(t.targetY) * scale;
    switch (type) {
      case EMSCRIPTEN_EVENT_TOUCHSTART: canvas.touch_.Down(t.identifier, x, y); break;
      case EMSCRIPTEN_EVENT_TOUCHMOVE: canvas.touch_.Move(t.identifier, x, y); break;
      default: canvas.touch_.Up(t.identifier, x, y); break;  // end or cancel
    }
  }
  return EM_TRUE;
}

int WebCanvas::OnMouse(int type, const EmscriptenMouseEvent* e, void* self) {
  WebCanvas& canvas = From(self);
  // Handled before the button test because a move is about no button, and never cancelled.
  if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) {
    canvas.OnPointer(e->targetX, e->targetY);
    return EM_FALSE;
  }
  if (e->button != 0) return EM_FALSE;  // the left button only, as in the window
  if (type == EMSCRIPTEN_EVENT_MOUSEDOWN)
    canvas.Press(e->targetX, e->targetY);
  else
    canvas.Release();
  return type == EMSCRIPTEN_EVENT_MOUSEDOWN ? EM_TRUE : EM_FALSE;
}

int WebCanvas::OnKey(int, const EmscriptenKeyboardEvent* e, void* self) {
  // A held key repeats, and each repeat would otherwise count as another tap or Back.
  if (e->repeat) return EM_FALSE;
  if (std::strcmp(e->key, "Escape") == 0) {
    From(self).input_.OnBackKey();
    return EM_TRUE;
  }
  if (!IsTapKey(*e)) return EM_FALSE;
  From(self).input_.OnTapKey();
  return EM_TRUE;  // Space would otherwise scroll
}

int WebCanvas::OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* self) {
  From(self).OnHidden(e->hidden != 0);
  return EM_FALSE;
}

}  // namespace sb
