// One entry of the ball catalogue.
#include "fuzz/fuzz_target.h"
#include "progress/ball_data.h"

SB_FUZZ_TEXT(CatalogueEntry) { sb::fuzz::RoundTrips<sb::BallData>(text); }
