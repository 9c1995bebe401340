#pragma once
// An offscreen multisampled colour and depth target that a frame is drawn into and then resolved
// onto the window, for smooth edges where the window's own framebuffer has no multisampling (or
// claims it and does not deliver, as Mesa's software drivers do). Needs an OpenGL ES 3 context;
// on an ES 2 one it stays off and frames go straight to the window.
namespace sb {

class MultisampleTarget {
 public:
  MultisampleTarget() = default;
  ~MultisampleTarget();
  MultisampleTarget(const MultisampleTarget&) = delete;
  MultisampleTarget& operator=(const MultisampleTarget&) = delete;

  // Samples wanted (clamped to what the driver offers); 0 or 1 turns it off. Needs a current context.
  void Configure(int samples);
  int Samples() const { return samples_; }
  // Binds the target for a frame of the given size (reallocating it on a change of size); with
  // use false the frame goes straight to the window.
  void Bind(int width, int height, bool use = true);
  // Copies the frame onto the window's framebuffer and binds that again.
  void Resolve();

 private:
  void Release();

  int samples_ = 0;
  int width_ = 0, height_ = 0;
  unsigned framebuffer_ = 0, colour_ = 0, depth_ = 0;
  bool bound_ = false;
};

}  // namespace sb
