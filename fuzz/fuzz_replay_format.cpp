// The replay file: any bytes are refused with a reason or read, and a file that reads is written
// back to the very same bytes.
#include "fuzz/fuzz_target.h"
#include "replay/replay_format.h"

SB_FUZZ_TEXT(ReplayFile) {
  sb::ReplayFormat::Decoded d = sb::ReplayFormat::Decode(text, "");
  if (!d.replay) {
    sb::fuzz::Expect(!d.error.empty(), "a refused replay names no reason");
    return;
  }
  sb::fuzz::Expect(sb::ReplayFormat::Encode(*d.replay) == text, "a replay changes on its way through the file");
}
