#pragma once
// A submission's body as the game sends it: the player's name and the replay, signed with the key
// of a data folder, so load tools are let in exactly as players are.
#include <string>

#include "signing/signing_key.h"

namespace sb::tools {

std::string SignedSubmission(const SigningKey& key, const std::string& player, const std::string& replayBytes);

}  // namespace sb::tools
