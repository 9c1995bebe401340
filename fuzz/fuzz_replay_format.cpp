// The replay file: any bytes are refused with a reason or read, and a file that reads is written
// back to the very same bytes (an older format's, to bytes that read back the same).
#include <cstdint>
#include <cstring>

#include "fuzz/fuzz_target.h"
#include "replay/replay_format.h"

SB_FUZZ_TEXT(ReplayFile) {
  sb::ReplayFormat::Decoded d = sb::ReplayFormat::Decode(text, "");
  if (!d.replay) {
    sb::fuzz::Expect(!d.error.empty(), "a refused replay names no reason");
    return;
  }
  std::string written = sb::ReplayFormat::Encode(*d.replay);
  uint16_t format = 0;
  std::memcpy(&format, text.data() + 4, sizeof format);  // read, so at least the header is there
  if (format == sb::ReplayFormat::kFormatVersion) {
    sb::fuzz::Expect(written == text, "a replay changes on its way through the file");
    return;
  }
  sb::ReplayFormat::Decoded again = sb::ReplayFormat::Decode(written, "");
  sb::fuzz::Expect(again.replay && sb::ReplayFormat::Encode(*again.replay) == written,
                   "an older replay, written in this format, does not read back the same");
}
