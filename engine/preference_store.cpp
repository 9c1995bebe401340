/*
 * Keeps typed key-value settings in three sorted maps, one each for ints, floats and strings, and
 * mirrors them to a JSON file. Open empties the store, sets the path and fills the maps through
 * LoadText; the getters then read memory alone. A setter drops the key from the other two maps,
 * assigns it in its own and, if something changed, has WriteThrough render the whole store with
 * ToText and write it out. With no path set, the same calls work in memory and write nothing.
 */
#include "engine/preference_store.h"
#include "engine/world.h"

#include <map>
#include <optional>

#include "engine/file_system.h"
#include "engine/json_file.h"
#include "engine/json_record.h"
#include "engine/log.h"

namespace sb {
namespace {

// Room for about 300,000 keys in the indented form; beyond that the file is treated as damaged.
constexpr size_t kMaxFileBytes = size_t{8} << 20;

// The transparent comparator lets a string_view be looked up as it is, so a get builds no
// std::string for its key.
template <class V>
using Table = std::map<std::string, V, std::less<>>;

struct Store {
  std::filesystem::path file;  // empty: memory only
  Table<int> ints;
  Table<float> floats;
  Table<std::string> strings;
};

Store& TheStore() {
  static WorldLocal<Store> store;
  return *store;
}

// The pointer leads into the map and holds until that key is erased; null means the key is absent.
template <class V>
const V* Find(const Table<V>& table, std::string_view key) {
  auto it = table.find(key);
  return it == table.end() ? nullptr : &it->second;
}

// True when the table changed.
template <class V, class Arg>
bool Assign(Table<V>& table, std::string_view key, Arg&& value) {
  auto it = table.find(key);
  if (it == table.end()) {
    table.emplace(std::string(key), V(std::forward<Arg>(value)));
    return true;
  }
  if (it->second == value) return false;
  it->second = V(std::forward<Arg>(value));
  return true;
}

template <class V>
bool Erase(Table<V>& table, std::string_view key) {
  auto it = table.find(key);
  if (it == table.end()) return false;
  table.erase(it);
  return true;
}

// All three erases run before their results are joined: in a single || chain the first success
// would skip the rest and leave the key in another map.
bool EraseEverywhere(Store& s, std::string_view key) {
  bool a = Erase(s.ints, key), b = Erase(s.floats, key), c = Erase(s.strings, key);
  return a || b || c;
}

// Compact, on one line. Bytes that are not valid UTF-8 become replacement characters, where the
// default handler would throw.
std::string Quoted(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// One section in the indented form; written by hand because building an ordered document looks up
// every key it adds, which makes a write quadratic in the number of keys.
template <class V, class ToJson>
void AppendSection(std::string& out, const char* name, const Table<V>& table, ToJson toJson, bool last) {
  out += "    \"";
  out += name;
  out += "\": {";
  // Written before each entry, so no comma trails the last one: two keys get a newline, then a
  // comma and newline, and an empty table closes at once as {}.
  const char* separator = "\n";
  for (const auto& [key, value] : table) {
    out += separator;
    out += "        ";
    out += Quoted(key);
    out += ": ";
    out += Quoted(toJson(value));
    separator = ",\n";
  }
  out += table.empty() ? "}" : "\n    }";
  out += last ? "\n" : ",\n";
}

void WriteThrough() {
  const Store& s = TheStore();
  if (!s.file.empty()) files::WriteAtomic(s.file, PlayerPrefs::ToText());
}

template <class V, class Reader>
void LoadSection(const nlohmann::json& document, const char* section, Table<V>& table, Reader read) {
  const std::string where = (TheStore().file.empty() ? std::string("preferences") : TheStore().file.string()) + ": ";
  auto it = document.find(section);
  // A missing section is no error: its table just stays empty.
  if (it == document.end()) return;
  if (!it->is_object()) {
    Log::Warning(where + "'" + section + "' is not an object; skipped");
    return;
  }
  for (const auto& [key, value] : it->items()) {
    V v{};
    if (read(value, v))
      table.emplace(key, std::move(v));
    else
      Log::Warning(where + "skipped '" + key + "' in '" + section + "': wrong type");
  }
}

}  // namespace

int PlayerPrefs::GetInt(std::string_view key, int def) {
  const int* v = Find(TheStore().ints, key);
  return v ? *v : def;
}

float PlayerPrefs::GetFloat(std::string_view key, float def) {
  const float* v = Find(TheStore().floats, key);
  return v ? *v : def;
}

std::string PlayerPrefs::GetString(std::string_view key, std::string_view def) {
  const std::string* v = Find(TheStore().strings, key);
  return v ? *v : std::string(def);
}

void PlayerPrefs::SetInt(std::string_view key, int value) {
  Store& s = TheStore();
  bool changed = Erase(s.floats, key);
  // Erase stands first in the || so that it runs even when changed is already true.
  changed = Erase(s.strings, key) || changed;
  // If a loaded file holds "a" both as int 3 and as float 0.5, SetInt("a", 3) finds the int equal,
  // yet the dropped float still causes a write.
  if (Assign(s.ints, key, value) || changed) WriteThrough();
}

void PlayerPrefs::SetFloat(std::string_view key, float value) {
  Store& s = TheStore();
  bool changed = Erase(s.ints, key);
  changed = Erase(s.strings, key) || changed;
  if (Assign(s.floats, key, value) || changed) WriteThrough();
}

void PlayerPrefs::SetString(std::string_view key, std::string_view value) {
  Store& s = TheStore();
  bool changed = Erase(s.ints, key);
  changed = Erase(s.floats, key) || changed;
  if (Assign(s.strings, key, value) || changed) WriteThrough();
}

bool PlayerPrefs::HasKey(std::string_view key) {
  const Store& s = TheStore();
  return Find(s.ints, key) || Find(s.floats, key) || Find(s.strings, key);
}

void PlayerPrefs::DeleteKey(std::string_view key) {
  if (EraseEverywhere(TheStore(), key)) WriteThrough();
}

void PlayerPrefs::DeleteAll() {
  Store& s = TheStore();
  s.ints.clear();
  s.floats.clear();
  s.strings.clear();
  WriteThrough();
}

void PlayerPrefs::Save() { WriteThrough(); }

std::string PlayerPrefs::ToText() {
  const Store& s = TheStore();
  auto same = [](const auto& v) { return nlohmann::json(v); };
  std::string text = "{\n";
  AppendSection(text, "ints", s.ints, same, false);
  AppendSection(text, "floats", s.floats, [](float v) { return nlohmann::json(json_detail::FloatForJson(v)); }, false);
  AppendSection(text, "strings", s.strings, same, true);
  text += "}\n";
  return text;
}

bool PlayerPrefs::LoadText(std::string_view text, std::string* problem) {
  Store& s = TheStore();
  s.ints.clear();
  s.floats.clear();
  s.strings.clear();
  // With exceptions off, bad text comes back as a discarded value. The tables are already empty by
  // then, so a failed load leaves no keys behind.
  auto document = nlohmann::json::parse(text, nullptr, false);
  const char* bad = document.is_discarded() ? "not valid JSON"
                    : !document.is_object() ? "the document should be an object"
                                            : nullptr;
  if (bad) {
    if (problem) *problem = bad;
    return false;
  }
  LoadSection(document, "ints", s.ints, json_detail::ReadInt32);
  LoadSection(document, "floats", s.floats, json_detail::ReadFloat);
  LoadSection(document, "strings", s.strings, json_detail::ReadString);
  return true;
}

void PlayerPrefs::Open(std::filesystem::path file) {
  Close();
  Store& s = TheStore();
  s.file = std::move(file);
  files::RemoveStaleTemps(s.file);
  // No file yet is a normal start: the path stays set, so later changes are written there.
  if (!files::Exists(s.file)) return;
  std::string problem;
  std::optional<std::string> text = files::ReadAll(s.file, kMaxFileBytes, &problem);
  if (!text || !LoadText(*text, &problem)) KeepBadJsonFile(s.file, problem);
}

void PlayerPrefs::Close() { TheStore() = Store{}; }

}  // namespace sb
