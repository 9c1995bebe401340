#pragma once
// Sharing in the browser: the picture goes to the Web Share API with its text where the browser
// can share files, else it is downloaded and the text put on the clipboard.
#include "platform/share_sheet.h"

namespace sb {

class WebShareSheet final : public ShareSheet {
 public:
  std::string Show(const ShareRequest& request) override;
};

}  // namespace sb
