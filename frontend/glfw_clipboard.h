#pragma once
// The desktop clipboard, through the window library.
#include "platform/share_sheet.h"

namespace sb {

class GlfwClipboard final : public Clipboard {
 public:
  void SetText(const std::string& text) override;
};

}  // namespace sb
