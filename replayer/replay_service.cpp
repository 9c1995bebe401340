/*
 * Answers replay files from one stream with a JSON line each on another. Serve reads a length and
 * that many bytes, and Answer decodes, checks and plays the run to its end. A refused file still
 * gets its line and the loop goes on; a bad length line or a short read ends it.
 */
#include "replayer/replay_service.h"

#include <charconv>
#include <nlohmann/json.hpp>

#include "replay/replay_format.h"
#include "replay/replay_player.h"

namespace sb {

namespace {

// The length line: digits and a newline; anything else ends the conversation.
bool ReadLength(std::FILE* in, size_t& length) {
  char line[32];
  if (!std::fgets(line, sizeof line, in)) return false;
  std::string_view text(line);
  if (text.empty() || text.back() != '\n') return false;
  text.remove_suffix(1);
  // The whole line must be used up: "12a" stops at the a and an empty line has no digits, so both
  // fail.
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), length);
  return ec == std::errc() && end == text.data() + text.size() && length <= ReplayFormat::kMaxReplayBytes;
}

// A hostile file's bytes may reach the reason: never let them stop the replayer.
std::string Refused(const std::string& why) {
  return nlohmann::json{{"refused", why}}.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

std::string ReplayService::Answer(std::string_view bytes) {
  ReplayFormat::Decoded decoded = ReplayFormat::Decode(bytes);
  if (!decoded.replay) return Refused(decoded.error);
  if (std::string why = ReplayPlayer::Unplayable(*decoded.replay); !why.empty()) return Refused(why);
  ReplayPlayer player(std::move(*decoded.replay));
  player.Run();
  return player.Summary();
}

int ReplayService::Serve(std::FILE* in, std::FILE* out) {
  std::string replay;
  for (;;) {
    size_t length = 0;
    if (!ReadLength(in, length)) return std::feof(in) ? 0 : 1;
    replay.resize(length);
    if (length > 0 && std::fread(replay.data(), 1, length, in) != length) return 1;
    std::string answer = Answer(replay);
    std::fprintf(out, "%s\n", answer.c_str());
    // The server may wait for this answer before it sends more, so it cannot stay in the buffer.
    std::fflush(out);
  }
}

}  // namespace sb
