#include "engine/file_system.h"
#include "engine/world.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <system_error>

#include "engine/log.h"

namespace sb::files {
namespace fs = std::filesystem;

namespace {

void LogFailure(std::string_view what, const fs::path& file, std::string_view reason) {
  Log::Error(std::string(what) + " " + file.string() + ": " + std::string(reason));
}

// write may take only part of the data, so the view shrinks by what was taken: 10 bytes with 4
// written leaves 6 for the next round. A call interrupted by a signal is repeated. A return of 0
// sets no errno, so EIO is stored for callers that report it. Empty contents succeed without a
// call.
bool WriteFully(int fd, std::string_view contents) {
  while (!contents.empty()) {
    ssize_t n = ::write(fd, contents.data(), contents.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    contents.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// Durability of the rename itself; a failure here does not undo the write, so it is ignored.
void SyncFolder(const fs::path& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// The replacement keeps the old file's permissions; a new file gets the usual 0644.
mode_t ModeFor(const fs::path& file) {
  // The mask drops the file type bits, so 0100600 gives 0600. Any stat failure, not only a missing
  // file, gives 0644.
  struct stat st {};
  return ::stat(file.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644;
}

// Closes the descriptor on every return path. A returned error text is built before this
// destructor runs, so close cannot disturb its errno. Do not copy it: each copy would close the
// same descriptor.
struct FdCloser {
  int fd;
  ~FdCloser() { ::close(fd); }
};

std::string CannotRead() { return std::string("cannot be read (") + std::strerror(errno) + ")"; }

// Whole multiples of 1048576 print as MB, so 1 << 20 gives "1 MB" and 1500 gives "1500 bytes".
std::string SizeText(size_t bytes) {
  if (bytes % (size_t{1} << 20) == 0) return std::to_string(bytes >> 20) + " MB";
  return std::to_string(bytes) + " bytes";
}

std::string TempPrefix(const fs::path& file) { return "." + file.filename().string() + ".tmp-"; }

// ".<name>.tmp-<pid>-" and the six characters mkstemp fills in: the writer's id tells a killed
// write's leftover from the live temporary of another game writing the same folder.
std::string TempPattern(const fs::path& folder, const fs::path& file) {
  return (folder / (TempPrefix(file) + std::to_string(::getpid()) + "-XXXXXX")).string();
}

bool Alive(pid_t pid) { return ::kill(pid, 0) == 0 || errno == EPERM; }

// Ours and left by a write that can no longer finish: its process is gone (or, an earlier build's
// ".<name>.tmp-XXXXXX" with no id, it cannot be told and was always taken as gone).
bool IsStaleTemp(const std::string& entry, const std::string& prefix) {
  if (entry.size() < prefix.size() + 6 || entry.compare(0, prefix.size(), prefix) != 0) return false;
  std::string_view rest = std::string_view(entry).substr(prefix.size());
  if (rest.size() == 6) return true;
  std::string_view id = rest.substr(0, rest.size() - 7);
  if (rest[rest.size() - 7] != '-' || id.empty() || id.size() > 9) return false;
  pid_t pid = 0;
  for (char c : id) {
    if (c < '0' || c > '9') return false;
    pid = pid * 10 + (c - '0');
  }
  return pid > 0 && !Alive(pid);
}

// A file written outside any game (a server, a tool) has no one to tell.
void Changed(const fs::path& file) {
  World* world = World::CurrentOrNull();
  if (world && world->fileChangeHook) world->fileChangeHook(file);
}

// Files held in memory for a folder: a World's own data folder, or the process's read-only copy.
struct MemoryFolder {
  fs::path root;
  std::map<fs::path, std::string> files;
};

// The current World's in-memory folder; null outside any World (a server, a tool) or without one.

std::optional<MemoryFolder>& CurrentMemoryFolder() {
  static WorldLocal<std::optional<MemoryFolder>> folder;
  return *folder;
}

// Compares whole path components: "a/bc" is not under "a/b", while "a/b" itself is. Both paths
// must be normalized first, since ".." is matched like an ordinary name.
bool Under(const fs::path& path, const fs::path& root) {
  auto [r, p] = std::mismatch(root.begin(), root.end(), path.begin(), path.end());
  return r == root.end();
}

MemoryFolder* MemoryFolderOf(const fs::path& path) {
  if (!World::CurrentOrNull()) return nullptr;
  std::optional<MemoryFolder>& folder = CurrentMemoryFolder();
  // Normalizing is purely lexical: links are not followed, and a relative path does not match an
  // absolute root.
  return folder && Under(path.lexically_normal(), folder->root) ? &*folder : nullptr;
}

// The process's read-only copy of a folder (KeepReadOnlyCopy); empty root when there is none.
MemoryFolder& TheCopy() {
  static MemoryFolder copy;
  return copy;
}

const MemoryFolder* CopyOf(const fs::path& path) {
  const MemoryFolder& copy = TheCopy();
  return !copy.root.empty() && Under(path.lexically_normal(), copy.root) ? &copy : nullptr;
}

// The folder held in memory that answers for path, if any.
const MemoryFolder* HeldFolderOf(const fs::path& path) {
  const MemoryFolder* held = MemoryFolderOf(path);
  return held ? held : CopyOf(path);
}

}  // namespace

bool KeepReadOnlyCopy(const fs::path& root) {
  MemoryFolder copy{root.lexically_normal(), {}};
  if (!copy.root.has_filename()) copy.root = copy.root.parent_path();
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(copy.root, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    std::error_code entryEc;
    if (!it->is_regular_file(entryEc)) continue;
    std::optional<std::string> bytes = ReadAll(it->path());
    if (!bytes) return false;
    copy.files[it->path().lexically_normal()] = std::move(*bytes);
  }
  if (ec) return false;
  TheCopy() = std::move(copy);
  return true;
}

std::optional<std::vector<fs::path>> CopiedFolder(const fs::path& folder) {
  const MemoryFolder* copy = CopyOf(folder);
  if (!copy) return std::nullopt;
  fs::path f = folder.lexically_normal();
  if (!f.has_filename()) f = f.parent_path();
  std::vector<fs::path> out;
  for (const auto& [path, bytes] : copy->files)
    if (path.parent_path() == f) out.push_back(path);
  return out;  // the map keeps them sorted
}

namespace {

// A temporary file beside the target holding the contents, flushed; its path, or empty (and why).
std::string WriteTemp(const fs::path& file, std::string_view contents, std::optional<mode_t> mode, std::string& reason) {
  fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) {
    fs::create_directories(folder, ec);
    if (ec) {
      reason = "its folder cannot be made (" + ec.message() + ")";
      return {};
    }
  }
  std::string temp = TempPattern(folder, file);
  int fd = ::mkstemp(temp.data());
  if (fd < 0) {
    reason = std::strerror(errno);
    return {};
  }
  bool ok = ::fchmod(fd, mode ? *mode : ModeFor(file)) == 0 && WriteFully(fd, contents) && ::fsync(fd) == 0;
  int error = ok ? 0 : errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (ok) return temp;
  ::unlink(temp.c_str());
  reason = std::strerror(error);
  return {};
}

bool WriteToDisk(const fs::path& file, std::string_view contents, std::string& reason) {
  std::string temp = WriteTemp(file, contents, std::nullopt, reason);
  if (temp.empty()) return false;
  if (::rename(temp.c_str(), file.c_str()) != 0) {
    reason = std::strerror(errno);
    ::unlink(temp.c_str());
    return false;
  }
  SyncFolder(file.parent_path().empty() ? fs::path(".") : file.parent_path());
  Changed(file);
  return true;
}

UnwrittenFiles* Unwritten() {
  World* world = World::CurrentOrNull();
  return world ? &world->unwrittenFiles : nullptr;
}

// What a failed write of the file should have left there, if one did.
std::optional<std::string> UnwrittenContents(const fs::path& file) {
  UnwrittenFiles* unwritten = Unwritten();
  if (!unwritten) return std::nullopt;
  std::lock_guard<std::mutex> lock(unwritten->mutex);
  auto it = unwritten->contents.find(file.lexically_normal());
  if (it == unwritten->contents.end()) return std::nullopt;
  return it->second;
}

}  // namespace

void KeepInMemory(const fs::path& root) {
  fs::path r = root.lexically_normal();
  // A trailing slash leaves an empty last component, which Under could not match against "a/b/c".
  if (!r.has_filename()) r = r.parent_path();  // "a/b/" is the folder "a/b"
  // A second call replaces the folder and drops the files held so far.
  CurrentMemoryFolder() = MemoryFolder{r, {}};
}

bool InMemory(const fs::path& path) { return MemoryFolderOf(path) != nullptr; }

void SetChangeHook(ChangeHook hook) { World::Current().fileChangeHook = std::move(hook); }

namespace {

// The whole file (up to limit, else a failure) or, with onlyStart, its first `limit` bytes.
std::optional<std::string> Read(const fs::path& file, size_t limit, bool onlyStart, std::string* problem) {
  auto fail = [&](std::string why) -> std::optional<std::string> {
    if (problem) *problem = std::move(why);
    return std::nullopt;
  };
  if (const MemoryFolder* memory = HeldFolderOf(file)) {
    auto it = memory->files.find(file.lexically_normal());
    if (it == memory->files.end()) return fail("cannot be read (No such file or directory)");
    if (onlyStart) return it->second.substr(0, limit);
    if (it->second.size() > limit) return fail("is larger than " + SizeText(limit));
    return it->second;
  }
  // The game's last write failed: it reads what it wrote (a reload starts where the player was)
  // and takes the chance to write it again.
  if (std::optional<std::string> unwritten = UnwrittenContents(file)) {
    WriteAtomic(file, *unwritten);
    if (onlyStart) return unwritten->substr(0, limit);
    if (unwritten->size() > limit) return fail("is larger than " + SizeText(limit));
    return unwritten;
  }
  // Non-blocking: opening a named pipe must not wait for a writer.
  int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return fail(CannotRead());
  FdCloser closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) return fail(CannotRead());
  if (!S_ISREG(st.st_mode)) return fail("is not a regular file");
  if (!onlyStart && static_cast<uint64_t>(st.st_size) > limit) return fail("is larger than " + SizeText(limit));
  std::string text;
  text.reserve(std::min(static_cast<size_t>(st.st_size), limit));
  char buffer[16384];
  for (;;) {
    size_t want = onlyStart ? std::min(sizeof buffer, limit - text.size()) : sizeof buffer;
    if (want == 0) break;
    ssize_t n = ::read(fd, buffer, want);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(CannotRead());
    if (n == 0) break;
    // The file may grow while it is read: the cap holds for what is read, not only the size seen.
    if (text.size() + static_cast<size_t>(n) > limit) return fail("is larger than " + SizeText(limit));
    text.append(buffer, static_cast<size_t>(n));
  }
  return text;
}

}  // namespace

std::optional<std::string> ReadAll(const fs::path& file, size_t limit, std::string* problem) {
  return Read(file, limit, false, problem);
}

std::optional<std::string> ReadStart(const fs::path& file, size_t bytes, std::string* problem) {
  return Read(file, bytes, true, problem);
}

bool WriteAtomic(const fs::path& file, std::string_view contents) {
  if (MemoryFolder* memory = MemoryFolderOf(file)) {
    memory->files[file.lexically_normal()] = std::string(contents);
    return true;
  }
  std::string reason;
  bool written = WriteToDisk(file, contents, reason);
  UnwrittenFiles* unwritten = Unwritten();
  if (!unwritten) {  // outside a game (a server, a tool): the caller decides what to keep
    if (!written) LogFailure("Cannot write", file, reason);
    return written;
  }
  bool wasFailing = false;
  {
    std::lock_guard<std::mutex> lock(unwritten->mutex);
    auto it = unwritten->contents.find(file.lexically_normal());
    wasFailing = it != unwritten->contents.end();
    if (written && wasFailing) unwritten->contents.erase(it);
    if (!written) unwritten->contents[file.lexically_normal()] = std::string(contents);
  }
  if (written && wasFailing) Log::Info("Wrote " + file.string() + " again: what it holds is up to date");
  if (!written && !wasFailing)
    LogFailure("Cannot write", file, reason + "; the game keeps what it should hold and writes it at the next chance");
  return written;
}

NewFile CreateNew(const fs::path& file, std::string_view contents, mode_t mode, std::string* problem) {
  if (MemoryFolder* memory = MemoryFolderOf(file))
    return memory->files.emplace(file.lexically_normal(), std::string(contents)).second ? NewFile::Created : NewFile::Exists;
  std::string reason;
  std::string temp = WriteTemp(file, contents, mode, reason);
  if (temp.empty()) {
    if (problem) *problem = reason;
    return NewFile::Failed;
  }
  // A link, unlike a rename, never replaces: of two games making the file at once, one wins.
  int linked = ::link(temp.c_str(), file.c_str());
  int error = errno;
  ::unlink(temp.c_str());
  if (linked == 0) {
    SyncFolder(file.parent_path().empty() ? fs::path(".") : file.parent_path());
    Changed(file);
    return NewFile::Created;
  }
  if (error == EEXIST) return NewFile::Exists;
  if (problem) *problem = std::strerror(error);
  return NewFile::Failed;
}

// Adds to the file in place, without a temporary file, so a failure midway can leave part of the
// text behind.
bool Append(const fs::path& file, std::string_view text, std::string* problem) {
  auto fail = [&](std::string why) {
    if (problem) *problem = std::move(why);
    return false;
  };
  struct stat st {};
  // A missing file passes, since open creates it. The type is checked again after opening because
  // the path may have changed in between.
  if (::stat(file.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return fail("is not a regular file");
  // Non-blocking: a pipe put there since is refused below instead of waited on for a reader.
  int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, ModeFor(file));
  if (fd < 0) return fail(std::strerror(errno));
  FdCloser closer{fd};
  if (::fstat(fd, &st) != 0) return fail(std::strerror(errno));
  if (!S_ISREG(st.st_mode)) return fail("is not a regular file");
  if (!WriteFully(fd, text)) return fail(std::strerror(errno));
  return true;
}

fs::path KeepAside(const fs::path& bad) { return KeepAside(bad, std::time(nullptr)); }

fs::path KeepAside(const fs::path& bad, std::time_t when) {
  // A file in memory was written by this game or its recording: there is no player's data to keep.
  if (MemoryFolder* memory = MemoryFolderOf(bad)) {
    // The empty path returned here equals that of a failed rename, but nothing is logged.
    memory->files.erase(bad.lexically_normal());
    return {};
  }
  std::tm local{};
  localtime_r(&when, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  std::string base = bad.string() + ".bad-" + stamp;
  fs::path target = base;
  std::error_code ec;
  // rename would silently replace an existing file, so a free name is sought first. symlink_status
  // does not follow links, so a dangling link also counts as taken.
  for (int n = 2; fs::exists(fs::symlink_status(target, ec)); ++n) target = base + "-" + std::to_string(n);
  fs::rename(bad, target, ec);
  if (ec) {
    LogFailure("Cannot keep aside", bad, ec.message());
    return {};
  }
  Changed(target);
  return target;
}

bool Exists(const fs::path& path) {
  if (UnwrittenContents(path)) return true;
  if (const MemoryFolder* memory = HeldFolderOf(path)) {
    fs::path p = path.lexically_normal();
    auto it = memory->files.lower_bound(p);
    return it != memory->files.end() && (it->first == p || Under(it->first, p));
  }
  std::error_code ec;
  return fs::exists(path, ec);
}

void RemoveStaleTemps(const fs::path& file) {
  if (MemoryFolderOf(file)) return;  // memory has no interrupted writes
  fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
  const std::string prefix = TempPrefix(file);
  std::error_code ec;
  for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    std::error_code entryEc;
    if (!IsStaleTemp(it->path().filename().string(), prefix) || !fs::is_regular_file(it->symlink_status(entryEc))) continue;
    if (fs::remove(it->path(), entryEc)) {
      Log::Info("Removed " + it->path().string() + ", left by an interrupted write");
      Changed(it->path());
    }
    else if (entryEc)
      LogFailure("Cannot remove", it->path(), entryEc.message());
  }
}

}  // namespace sb::files
