#pragma once
// The share sheet for tests: requests are recorded and answered with a fixed line.
#include <string>
#include <vector>

#include "platform/share_sheet.h"

namespace sb {

class FakeShareSheet final : public ShareSheet {
 public:
  std::string Show(const ShareRequest& request) override {
    requests.push_back(request);
    return answer;
  }
  std::vector<ShareRequest> requests;
  std::string answer;
};

}  // namespace sb
