#include "frontend/web/sdk/services/page_run_sender.h"

#include <emscripten.h>

#include <cctype>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string_view>

namespace sb {
namespace {

EM_JS(void, SendTo, (const char* url, const char* player), {
  switchbackBoard.sendTo(UTF8ToString(url), UTF8ToString(player));
});
EM_JS(void, SubmitBytes, (const char* bytes, int length), {
  switchbackBoard.submit(HEAPU8.slice(bytes, bytes + length));
});
EM_JS(void, RetrySending, (), { switchbackBoard.retryNow(); });
// The caller frees the text.
EM_JS(char*, BoardJson, (), {
  var text = switchbackBoard.board();
  var size = lengthBytesUTF8(text) + 1;
  var out = _malloc(size);
  stringToUTF8(text, out, size);
  return out;
});

}  // namespace

bool PageRunSender::IsServerUrl(const std::string& url) {
  std::string_view rest = url;
  for (std::string_view scheme : {"https://", "http://"})
    if (rest.substr(0, scheme.size()) == scheme) rest.remove_prefix(scheme.size());
  if (rest.size() == url.size()) return false;
  if (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
  if (rest.empty()) return false;
  for (char c : rest)  // a host name, an IPv4 or [IPv6] address, and a port
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == ':' || c == '[' || c == ']'))
      return false;
  return true;
}

PageRunSender::PageRunSender(const std::string& serverUrl, const std::string& player) {
  SendTo(serverUrl.c_str(), player.c_str());
}

void PageRunSender::Submit(std::string replayBytes) { SubmitBytes(replayBytes.data(), static_cast<int>(replayBytes.size())); }

void PageRunSender::RetryNow() { RetrySending(); }

GlobalBoard PageRunSender::Board() const {
  char* text = BoardJson();
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  std::free(text);
  GlobalBoard board;
  if (!j.is_object()) return board;
  board.answered = j.value("answered", false);
  board.failedTries = j.value("failedTries", 0);
  board.nameTaken = j.value("nameTaken", false);
  board.refusal = j.value("refusal", "");
  for (const nlohmann::json& e : j.value("top", nlohmann::json::array()))
    if (e.is_object())
      board.top.push_back({e.value("rank", 0), e.value("player", ""), e.value("score", int64_t{0}), 0});
  return board;
}

}  // namespace sb
