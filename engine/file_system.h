#pragma once
// Whole-file reads and crash-safe writes. Nothing here throws; failures are logged and returned.
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace sb::files {

// The file's bytes, or nothing when it is missing or cannot be read (not logged: callers know why they ask).
std::optional<std::string> ReadAll(const std::filesystem::path& file);

// Replaces the file in one step (temporary file beside it, fsync, rename), creating the folder if needed.
// On failure the old file is left whole, the error is logged and false is returned.
bool WriteAtomic(const std::filesystem::path& file, std::string_view contents);

// Renames a bad file beside itself to "<name>.bad-YYYYMMDD-HHMMSS" (then -2, -3 ... if taken) so the
// player's data is never deleted. Returns the new path, or an empty one (logged) on failure.
std::filesystem::path KeepAside(const std::filesystem::path& bad);
// The same, stamped with a given local time.
std::filesystem::path KeepAside(const std::filesystem::path& bad, std::time_t when);

bool Exists(const std::filesystem::path& path);

// Runs after every file this layer replaced or kept aside (null: none). The browser build uses it to
// flush its persisted folder, whose writes otherwise live only in memory.
using ChangeHook = std::function<void(const std::filesystem::path&)>;
void SetChangeHook(ChangeHook hook);

}  // namespace sb::files
