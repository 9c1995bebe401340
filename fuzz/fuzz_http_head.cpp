// A request head from the open internet: whatever the bytes, the parser either refuses them with a
// status or takes a request that any other reader of the same bytes would see the same way.
#include <algorithm>
#include <cctype>

#include "fuzz/fuzz_target.h"
#include "server/http_message.h"

namespace {

// Letters, digits and the punctuation HTTP allows in a token; the cast keeps negative values,
// undefined for isalnum, away from it.
bool TokenCharacter(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

// Without the cast, bytes from 0x80 up would be negative where char is signed and count as
// controls. Tab passes, since HTTP allows it inside a header value.
bool Control(char c) { return (static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7F; }

}  // namespace

SB_FUZZ_TEXT(HttpHead) {
  sb::server::ParsedHead parsed = sb::server::ParseHead(text);
  if (!parsed.request) {
    sb::fuzz::Expect(parsed.status >= 400 && parsed.status < 600 && !parsed.error.empty(), "a refusal without a status or a reason");
    return;
  }
  const sb::server::HttpRequest& r = *parsed.request;
  sb::fuzz::Expect(!r.method.empty() && std::all_of(r.method.begin(), r.method.end(), TokenCharacter), "a method that is not a token");
  sb::fuzz::Expect(!r.path.empty() && r.path[0] == '/' && std::none_of(r.path.begin(), r.path.end(), Control),
                   "a path that is not absolute or holds a control character");
  for (const auto& [name, value] : r.headers) {
    sb::fuzz::Expect(!name.empty() && std::all_of(name.begin(), name.end(), TokenCharacter), "a header name that is not a token");
    sb::fuzz::Expect(std::none_of(name.begin(), name.end(), [](char c) { return std::isupper(static_cast<unsigned char>(c)); }),
                     "a header name not in lower case");
    sb::fuzz::Expect(std::none_of(value.begin(), value.end(), Control), "a header value holding a control character");
  }
  // The lower-case key is enough here, as the loop above has aborted on a name in other case.
  auto length = r.headers.find("content-length");
  sb::fuzz::Expect(length != r.headers.end() || r.contentLength == 0, "a body length no header gave");
  // "12" passes, while "+12", "12, 12" and an empty value abort: readers could disagree on where
  // such a body ends.
  if (length != r.headers.end())
    sb::fuzz::Expect(!length->second.empty() && length->second.find_first_not_of("0123456789") == std::string::npos,
                     "a Content-Length that is not one number");
  // Transfer-Encoding frames the body by its own rule and could contradict Content-Length, so a
  // head carrying it must be refused.
  sb::fuzz::Expect(r.headers.count("transfer-encoding") == 0, "a chunked body taken");
}
