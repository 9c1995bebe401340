/*
 * Joins the game's run sender to switchbackBoard, the page's JavaScript object that does the
 * sending and fetching. Strings and bytes are copied across the WebAssembly heap in both
 * directions, and no call here waits for the network: Board parses a snapshot of what the page
 * knows, and TakeFetchedReplay is polled after FetchReplay until an answer is there. The one thing
 * remembered on this side is the id of the run last asked for.
 */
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
// slice copies the bytes out of the heap, so the page can hold them after the C++ string is gone;
// a subarray view would change with the heap beneath it.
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

EM_JS(void, FetchReplayOf, (const char* runId), { switchbackBoard.fetchReplay(UTF8ToString(runId)); });
// The caller frees the bytes. Status -1 while the run is on its way, 0 when no answer came.
EM_JS(unsigned char*, TakeReplay, (int* status, int* length), {
  var taken = switchbackBoard.takeReplay();
  HEAP32[status >> 2] = taken ? taken.status : -1;
  HEAP32[length >> 2] = 0;
  if (!taken || !taken.bytes) return 0;
  var out = _malloc(Math.max(taken.bytes.length, 1));
  HEAPU8.set(taken.bytes, out);
  HEAP32[length >> 2] = taken.bytes.length;
  return out;
});

}  // namespace

bool PageRunSender::IsServerUrl(const std::string& url) {
  std::string_view rest = url;
  for (std::string_view scheme : {"https://", "http://"})
    if (rest.substr(0, scheme.size()) == scheme) rest.remove_prefix(scheme.size());
  // Nothing was stripped, so there was no scheme: "example.org" is refused here.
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
  // With exceptions turned off, malformed text gives a discarded value, which is no object, so the
  // caller gets a default board.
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
      board.top.push_back({e.value("rank", 0), e.value("player", ""), e.value("score", int64_t{0}), 0, e.value("id", "")});
  return board;
}

void PageRunSender::FetchReplay(const std::string& runId) {
  // What the page hands back has a status and bytes but no id, so this is what labels the answer.
  askedRunId_ = runId;
  FetchReplayOf(runId.c_str());
}

std::optional<FetchedRun> PageRunSender::TakeFetchedReplay() {
  int status = -1, length = 0;
  unsigned char* bytes = TakeReplay(&status, &length);
  if (status < 0) return std::nullopt;
  FetchedRun run{askedRunId_, "", ReplayFetchError(status)};
  // Assigned by length because replay bytes may contain zeros. The pointer is null when the answer
  // had no body, and freeing null does nothing.
  if (bytes) run.bytes.assign(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length));
  std::free(bytes);
  return run;
}

}  // namespace sb
