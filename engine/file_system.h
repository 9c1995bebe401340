#pragma once
// Whole-file reads and crash-safe writes. Nothing here throws; failures are logged and returned.
#include <cstddef>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

namespace sb::files {

// Caps on whole-file reads, so a file linked to /dev/zero or grown huge cannot eat the memory.
inline constexpr size_t kMaxRecordBytes = size_t{1} << 20;  // saves, preferences, catalogue entries
inline constexpr size_t kMaxReadBytes = size_t{64} << 20;   // fonts, sounds

// The file's bytes, or nothing when it is missing, not a regular file (a pipe or device is never
// opened blocking), larger than limit, or cannot be read. Not logged: callers know why they ask;
// problem, when given, says what was wrong in a few words ("is not a regular file").
std::optional<std::string> ReadAll(const std::filesystem::path& file, size_t limit = kMaxReadBytes,
                                   std::string* problem = nullptr);

// Its first bytes (all of it when shorter), with the same care: what a header is read from.
std::optional<std::string> ReadStart(const std::filesystem::path& file, size_t bytes, std::string* problem = nullptr);

// Replaces the file in one step (temporary file beside it, fsync, rename), creating the folder if needed.
// On failure the old file is left whole and false is returned; within a game, what the file should
// hold is kept (reads of it see it, and each read or write tries again), so a reload after a failed
// save starts from what the player saw, not from the older file. One line is logged when writes of
// a file start failing and one when they work again.
bool WriteAtomic(const std::filesystem::path& file, std::string_view contents);

// Writes a new file (given mode) that never replaces one already there, even one made at the same
// moment by another game: Exists then, and the caller reads that one.
enum class NewFile { Created, Exists, Failed };
NewFile CreateNew(const std::filesystem::path& file, std::string_view contents, mode_t mode, std::string* problem = nullptr);

// Appends the text to a regular file, creating it (and not its folder) if missing. A pipe, device
// or folder in its place is refused at once, never opened blocking; problem says why in a few words.
// Empty text only checks that the file can be appended to.
bool Append(const std::filesystem::path& file, std::string_view text, std::string* problem = nullptr);

// Renames a bad file beside itself to "<name>.bad-YYYYMMDD-HHMMSS" (then -2, -3 ... if taken) so the
// player's data is never deleted. Returns the new path, or an empty one (logged) on failure.
std::filesystem::path KeepAside(const std::filesystem::path& bad);
// The same, stamped with a given local time.
std::filesystem::path KeepAside(const std::filesystem::path& bad, std::time_t when);

bool Exists(const std::filesystem::path& path);

// Removes the temporary files that writes of this file left behind when their process was killed
// mid-write: only our own ".<name>.tmp-<pid>-XXXXXX" pattern, only beside the file, and only when
// no process of that id is alive, so another game writing the same folder keeps its temporary
// (the pid-less names of earlier builds go at once).
void RemoveStaleTemps(const std::filesystem::path& file);

// A game's files whose last write failed, with what they should hold; held by the World (reached
// from the game's threads too, hence the lock).
struct UnwrittenFiles {
  std::mutex mutex;
  std::map<std::filesystem::path, std::string> contents;
};

// Runs after every file this layer replaced or kept aside (null: none). The browser build uses it to
// flush its persisted folder, whose writes otherwise live only in memory.
using ChangeHook = std::function<void(const std::filesystem::path&)>;
void SetChangeHook(ChangeHook hook);

// Keeps every file under root in memory for the current World, never on disk: a re-play (on a
// server, many in one process) reads its recorded files and writes what the game writes without a
// folder of its own. Reads under root see only what was written there; paths elsewhere (the
// assets) are read from disk as usual. Gone with the World.
void KeepInMemory(const std::filesystem::path& root);
// Whether path lies under the current World's in-memory folder.
bool InMemory(const std::filesystem::path& path);

// Reads every regular file under root now and answers later reads under it from that copy: a
// process that opens no files once it has started (the replayer) still reads its assets.
// Process-wide, as the assets folder is; made before any thread reads files. False when a file
// under root cannot be read.
bool KeepReadOnlyCopy(const std::filesystem::path& root);
// The files directly in folder, sorted, when folder lies under the read-only copy's root.
std::optional<std::vector<std::filesystem::path>> CopiedFolder(const std::filesystem::path& folder);

}  // namespace sb::files
