#pragma once
// Records and documents in JSON files. A file that cannot be used is logged and renamed aside (never
// deleted) so the game starts fresh while the player's data stays recoverable.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/file_system.h"
#include "engine/json_record.h"

namespace sb {

enum class JsonFileStatus { Missing, Ok, KeptAside };

// Logs an error naming the file and the problem, then keeps the file aside (the line names the new path).
// False when the file could not be moved.
bool KeepBadJsonFile(const std::filesystem::path& file, std::string_view problem);

// The parsed document; nothing when the file is missing or bad (then kept aside and *keptAside set).
std::optional<nlohmann::json> ReadJsonDocument(const std::filesystem::path& file, bool* keptAside = nullptr,
                                               size_t limit = files::kMaxRecordBytes);

// Both readers take files of at most files::kMaxRecordBytes (unless told otherwise); a pipe, device or folder in the file's
// place is a bad file too. The record is only changed when the result is Ok. KeptAside means the file was bad; if even renaming it
// failed, that was logged too.
template <class T>
JsonFileStatus ReadJsonFile(const std::filesystem::path& file, T& record) {
  if (!files::Exists(file)) return JsonFileStatus::Missing;
  std::string problem;
  std::optional<std::string> text = files::ReadAll(file, files::kMaxRecordBytes, &problem);
  if (!text) {
    KeepBadJsonFile(file, problem);
    return JsonFileStatus::KeptAside;
  }
  if (FromJson(*text, record, &problem) != JsonReadStatus::Ok) {
    KeepBadJsonFile(file, problem);
    return JsonFileStatus::KeptAside;
  }
  return JsonFileStatus::Ok;
}

template <class T>
bool WriteJsonFile(const std::filesystem::path& file, const T& record) {
  return files::WriteAtomic(file, ToJson(record) + "\n");
}

}  // namespace sb
