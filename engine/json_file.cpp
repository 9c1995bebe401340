/*
 * Loads JSON documents and moves unusable files out of the way. Read and parse failures both end
 * in KeepBadJsonFile, while a missing file returns early and leaves *keptAside false.
 */
#include "engine/json_file.h"

#include "engine/log.h"

namespace sb {

bool KeepBadJsonFile(const std::filesystem::path& file, std::string_view problem) {
  std::filesystem::path aside = files::KeepAside(file);
  // Built after the move, since the line reports its outcome.
  std::string line = "Bad file " + file.string() + ": " + std::string(problem);
  line += aside.empty() ? "; it could not be kept aside" : "; kept aside as " + aside.string();
  Log::Error(line);
  return !aside.empty();
}

std::optional<nlohmann::json> ReadJsonDocument(const std::filesystem::path& file, bool* keptAside, size_t limit) {
  if (keptAside) *keptAside = false;
  if (!files::Exists(file)) return std::nullopt;
  std::string problem;
  std::optional<std::string> text = files::ReadAll(file, limit, &problem);
  if (text) {
    // With exceptions off, bad text yields a discarded value instead of a throw.
    auto document = nlohmann::json::parse(*text, nullptr, false);
    if (!document.is_discarded()) return document;
    problem = "not valid JSON";
  }
  bool moved = KeepBadJsonFile(file, problem);
  if (keptAside) *keptAside = moved;
  return std::nullopt;
}

}  // namespace sb
