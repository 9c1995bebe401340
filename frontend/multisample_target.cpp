/*
 * Draws a frame into multisampled renderbuffers and resolves it onto framebuffer 0. Configure
 * picks the sample count, then each frame runs Bind, the drawing and Resolve. A sample count of 0
 * means off: Bind and Resolve then do nothing and drawing goes to whatever framebuffer is bound
 * already.
 */
#include "frontend/multisample_target.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/log.h"

namespace sb {
namespace {

bool IsEs3OrLater() {
  const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  // "OpenGL ES 3.2 Mesa ...": the major version follows the prefix.
  constexpr const char* kPrefix = "OpenGL ES ";
  // A missing version string or one without the ES prefix counts as not ES 3.
  if (!version || std::strncmp(version, kPrefix, std::strlen(kPrefix)) != 0) return false;
  return version[std::strlen(kPrefix)] >= '3';
}

}  // namespace

MultisampleTarget::~MultisampleTarget() { Release(); }

void MultisampleTarget::Configure(int samples) {
  // Dropping the old buffers also zeroes the stored size, so the next Bind allocates with the new
  // count.
  Release();
  samples_ = 0;
  if (samples <= 1 || !IsEs3OrLater()) return;
  GLint most = 0;
  glGetIntegerv(GL_MAX_SAMPLES, &most);
  // Asking for 8 where the driver offers 4 gives 4.
  samples_ = std::min(samples, static_cast<int>(most));
  if (samples_ <= 1) samples_ = 0;
}

// Needs the context current if anything was allocated; a second call finds zero names and deletes
// nothing.
void MultisampleTarget::Release() {
  if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
  if (colour_) glDeleteRenderbuffers(1, &colour_);
  if (depth_) glDeleteRenderbuffers(1, &depth_);
  framebuffer_ = colour_ = depth_ = 0;
  width_ = height_ = 0;
}

void MultisampleTarget::Bind(int width, int height, bool use) {
  // Cleared first, so Resolve skips a frame that bypasses the target.
  bound_ = false;
  if (samples_ == 0 || !use) return;
  if (width != width_ || height != height_) {
    Release();
    glGenFramebuffers(1, &framebuffer_);
    glGenRenderbuffers(1, &colour_);
    glGenRenderbuffers(1, &depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, colour_);
    // Colour and depth must have the same sample count, or the framebuffer is incomplete.
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_DEPTH_COMPONENT24, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      Log::Warning("Multisampling is not available here: edges are drawn without it");
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      Release();
      // Turning the count to 0 stops later frames from retrying and warning again, until Configure
      // is called.
      samples_ = 0;
      return;
    }
    width_ = width;
    height_ = height;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  bound_ = true;
}

void MultisampleTarget::Resolve() {
  if (!bound_) return;
  bound_ = false;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  // A multisample resolve cannot scale or shift, so both rectangles are the same.
  glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  // The depth samples are not needed after the frame: the driver may skip keeping them.
  const GLenum depth = GL_DEPTH_ATTACHMENT;
  // This must come before framebuffer 0 is bound again, while the read binding still names the
  // target.
  glInvalidateFramebuffer(GL_READ_FRAMEBUFFER, 1, &depth);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace sb
