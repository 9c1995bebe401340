/*
 * Puts text on GLFW's clipboard, up to its first zero byte.
 */
#include "frontend/glfw_clipboard.h"

#include <GLFW/glfw3.h>

namespace sb {

void GlfwClipboard::SetText(const std::string& text) { glfwSetClipboardString(nullptr, text.c_str()); }

}  // namespace sb
