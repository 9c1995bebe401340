/*
 * Builds the JSON body of a run, with the signature made over the player name and the raw replay
 * bytes, not over their Base64 text.
 */
#include "tools/signed_submission.h"

#include <nlohmann/json.hpp>

#include "server/encoding.h"

namespace sb::tools {

std::string SignedSubmission(const SigningKey& key, const std::string& player, const std::string& replayBytes) {
  // dump() throws if player is not valid UTF-8.
  return nlohmann::json{{"player", player},
                        {"replay", EncodeBase64(replayBytes)},
                        {"key", key.PublicKeyHex()},
                        {"signature", key.SignHex(SigningKey::RunMessage(player, replayBytes))}}
      .dump();
}

}  // namespace sb::tools
