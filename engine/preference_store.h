#pragma once
// The player's small key-value preferences, kept in one JSON file:
//   {"ints": {...}, "floats": {...}, "strings": {...}}
// Every change is written through at once (atomically), so a killed game loses nothing. Gets do not
// allocate (except GetString's result): they are called every frame. Before Open the store lives in memory.
#include <filesystem>
#include <string>
#include <string_view>

namespace sb {

class PlayerPrefs {
 public:
  // A key stored with another type gives the default.
  static int GetInt(std::string_view key, int def = 0);
  static float GetFloat(std::string_view key, float def = 0);
  static std::string GetString(std::string_view key, std::string_view def = "");
  // Setting a key replaces its value whatever type it had.
  static void SetInt(std::string_view key, int value);
  static void SetFloat(std::string_view key, float value);
  static void SetString(std::string_view key, std::string_view value);

  static bool HasKey(std::string_view key);
  static void DeleteKey(std::string_view key);
  static void DeleteAll();
  static void Save();

  // Loads the store from the file (a bad file is logged and kept aside; the store then starts empty).
  static void Open(std::filesystem::path file);
  // Forgets the in-memory state without saving and goes back to memory only.
  static void Close();

  // The store as the file holds it, and back. LoadText replaces every key; entries of the wrong
  // type are skipped with a warning; false (and problem set) when the text is no JSON object.
  static std::string ToText();
  static bool LoadText(std::string_view text, std::string* problem = nullptr);
};

}  // namespace sb
