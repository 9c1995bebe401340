#include "services/stored_keys.h"

#include "engine/log.h"
#include "engine/preference_store.h"
#include "engine/json_record.h"

namespace sb {

namespace {

void ReportWrongType(std::string_view key, const char* expected) {
  Log::Error("Preference \"" + std::string(key) + "\" is not " + expected + "; using its default");
}

}  // namespace

int StoredKeys::ReadInt(std::string_view key, int def) {
  if (!PlayerPrefs::HasKey(key)) return def;
  // A key of another type answers with whatever default it is asked for; an integer does not.
  if (PlayerPrefs::GetInt(key, 1) != PlayerPrefs::GetInt(key, 2)) {
    ReportWrongType(key, "an integer");
    return def;
  }
  return PlayerPrefs::GetInt(key, def);
}

std::string StoredKeys::ReadString(std::string_view key, std::string_view def) {
  if (!PlayerPrefs::HasKey(key)) return std::string(def);
  if (PlayerPrefs::GetString(key, "a") != PlayerPrefs::GetString(key, "b")) {
    ReportWrongType(key, "a text");
    return std::string(def);
  }
  return PlayerPrefs::GetString(key, def);
}

}  // namespace sb
