// The page's multisampling is the browser's: the canvas's context is made with antialiasing, and
// WebGL 1 has no multisampled targets to draw into, so this target always stays off.
#include "frontend/multisample_target.h"

namespace sb {

MultisampleTarget::~MultisampleTarget() = default;

void MultisampleTarget::Configure(int) { samples_ = 0; }

void MultisampleTarget::Release() {}

void MultisampleTarget::Bind(int, int, bool) { bound_ = false; }

void MultisampleTarget::Resolve() {}

}  // namespace sb
