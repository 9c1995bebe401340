#pragma once
// A run's identity: SHA-256 over what decides the run, in a fixed encoding of our own, so the same
// run counts once however the rest of its file differs. In it: the key the run was played with (the
// same run counts once per key, so no other key's copy stands in its player's way), the generator
// and the clock at load (the wall clock to the second), the data files the load read (JSON in one
// canonical form), every frame time, and every frame's pointer and key input. Left out: the build, the recorded outcome,
// the screen size, focus changes, the advert settings and the wall clock's milliseconds, none of
// which a copy needs to keep to play the same way.
#include <string>

#include "replay/replay.h"

namespace sb::server {

// 64 hex digits.
std::string RunIdentity(const Replay& replay);

}  // namespace sb::server
