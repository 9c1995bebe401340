// The stored time of the last reward, in its round-trip text form.
#include "fuzz/fuzz_target.h"
#include "services/local_date_time.h"

// A time read from any text is written in a form that reads back to the same moment and offset;
// text already in the written form ("+hh:mm" suffix, other than "-00:00") is written unchanged.
SB_FUZZ_TEXT(RoundTripTime) {
  std::optional<sb::LocalDateTime> time = sb::LocalDateTime::ParseRoundTrip(text);
  if (!time) return;
  std::string written = time->ToRoundTripString();
  std::optional<sb::LocalDateTime> again = sb::LocalDateTime::ParseRoundTrip(written);
  sb::fuzz::Expect(again.has_value(), "a written time does not read back");
  sb::fuzz::Expect(*again == *time, "a time changes on its way through the text");
  bool canonical = text.size() == 33 && text.substr(27) != "-00:00";
  sb::fuzz::Expect(!canonical || written == text, "a time in the written form is written differently");
}
