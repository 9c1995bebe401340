/*
 * Passes a share request to the page's JavaScript and returns a text saying what was done, empty
 * when the share sheet took the picture.
 */
#include "frontend/web/web_share_sheet.h"

#include <emscripten.h>

namespace sb {
namespace {

// 1: handed to the share sheet; 0: downloaded instead.
EM_JS(int, SharePicture, (const char* path, const char* subject, const char* text), {
  return Module.switchbackShare(UTF8ToString(path), UTF8ToString(subject), UTF8ToString(text)) ? 1 : 0;
});

EM_JS(void, CopyText, (const char* text), { Module.switchbackCopy(UTF8ToString(text)); });

}  // namespace

std::string WebShareSheet::Show(const ShareRequest& request) {
  if (request.files.empty()) {
    CopyText(request.text.c_str());
    return "The text and link are on the clipboard";
  }
  // Only the first file is passed on. After a download the text has not gone anywhere yet, so it
  // is copied.
  if (SharePicture(request.files.front().c_str(), request.subject.c_str(), request.text.c_str())) return "";
  CopyText(request.text.c_str());
  return "Picture downloaded\nText and link copied";
}

}  // namespace sb
