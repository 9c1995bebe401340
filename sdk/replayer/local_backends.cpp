// The replayer's backends: it plays recorded runs and nothing else, so every session it makes gets
// a re-play's backends, and the program links no desktop libraries (D-Bus) for backends it never makes.
#include "sdk/services/local_services.h"

namespace sb {

void LocalServices::MakeBackends(const LocalServicesOptions&) { MakeReplayBackends(); }

}  // namespace sb
