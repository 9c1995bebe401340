#include "engine/file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "engine/log.h"

namespace sb::files {
namespace fs = std::filesystem;

namespace {

void LogFailure(std::string_view what, const fs::path& file, std::string_view reason) {
  Log::Error(std::string(what) + " " + file.string() + ": " + std::string(reason));
}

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
  struct stat st {};
  return ::stat(file.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644;
}

ChangeHook& CurrentHook() {
  static ChangeHook hook;
  return hook;
}

void Changed(const fs::path& file) {
  if (const ChangeHook& hook = CurrentHook()) hook(file);
}

}  // namespace

void SetChangeHook(ChangeHook hook) { CurrentHook() = std::move(hook); }

std::optional<std::string> ReadAll(const fs::path& file) {
  std::FILE* f = std::fopen(file.c_str(), "rb");
  if (!f) return std::nullopt;
  std::string text;
  char buffer[16384];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
  bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) return std::nullopt;
  return text;
}

bool WriteAtomic(const fs::path& file, std::string_view contents) {
  fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) {
    fs::create_directories(folder, ec);
    if (ec) {
      LogFailure("Cannot create the folder of", file, ec.message());
      return false;
    }
  }
  std::string temp = (folder / ("." + file.filename().string() + ".tmp-XXXXXX")).string();
  int fd = ::mkstemp(temp.data());
  if (fd < 0) {
    LogFailure("Cannot write", file, std::strerror(errno));
    return false;
  }
  bool ok = ::fchmod(fd, ModeFor(file)) == 0 && WriteFully(fd, contents) && ::fsync(fd) == 0;
  int error = ok ? 0 : errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (ok && ::rename(temp.c_str(), file.c_str()) == 0) {
    SyncFolder(folder);
    Changed(file);
    return true;
  }
  if (ok) error = errno;
  ::unlink(temp.c_str());
  LogFailure("Cannot write", file, std::strerror(error));
  return false;
}

fs::path KeepAside(const fs::path& bad) { return KeepAside(bad, std::time(nullptr)); }

fs::path KeepAside(const fs::path& bad, std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  std::string base = bad.string() + ".bad-" + stamp;
  fs::path target = base;
  std::error_code ec;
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
  std::error_code ec;
  return fs::exists(path, ec);
}

}  // namespace sb::files
