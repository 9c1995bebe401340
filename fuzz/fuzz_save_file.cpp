// The progress store's save file.
#include "fuzz/fuzz_target.h"
#include "progress/data.h"

SB_FUZZ_TEXT(SaveFile) { sb::fuzz::RoundTrips<sb::Data>(text); }
