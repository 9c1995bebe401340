/*
 * Keeps one server to a SQLite file and watches the disk's free space, leaving the queries to the
 * base class, which gets two connections to the same file. The server's constructor takes an flock
 * that the destructor drops; the operator's takes none, and its Migrate releases no leases.
 */
#include "server/sqlite_run_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "server/sqlite_connection.h"
#include "server/store_schema.h"

namespace sb::server {

namespace {

std::string ClaimSql() {
  return std::string(StoreSchema::kClaimHead) + std::string(StoreSchema::kClaimTail);
}

}  // namespace

SqliteRunStore::SqliteRunStore(const std::filesystem::path& file, uint64_t diskReserve)
    : SqlRunStore(std::make_unique<SqliteConnection>(file), std::make_unique<SqliteConnection>(file), ClaimSql()),
      file_(file),
      diskReserve_(diskReserve) {
  // A lock beside the file, held while this store lives: the kernel lets it go when we die.
  std::string lockPath = file.string() + ".lock";
  // An flock lasts while any copy of its descriptor is open, so close-on-exec keeps a started
  // program from holding it after the server is gone.
  lockFd_ = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lockFd_ < 0)
    Refuse("cannot open " + lockPath);
  else if (flock(lockFd_, LOCK_EX | LOCK_NB) != 0)
    Refuse("another switchback-server is using " + file.string() + " (one server per SQLite file; use --postgres to run several)");
}

SqliteRunStore::SqliteRunStore(const std::filesystem::path& file, Operator)
    : SqlRunStore(std::make_unique<SqliteConnection>(file), std::make_unique<SqliteConnection>(file), ClaimSql()),
      file_(file),
      diskReserve_(0),
      server_(false) {}

std::unique_ptr<SqliteRunStore> SqliteRunStore::ForOperator(const std::filesystem::path& file) {
  return std::unique_ptr<SqliteRunStore>(new SqliteRunStore(file, Operator{}));
}

// The schema comes first: the lease columns exist only from the second migration on.
bool SqliteRunStore::Migrate() { return SqlRunStore::Migrate() && (!server_ || ReleaseEveryLease()); }

bool SqliteRunStore::CanWrite() {
  struct statvfs disk {};
  // A bare "runs.db" has an empty parent path, which names no folder.
  std::filesystem::path folder = file_.has_parent_path() ? file_.parent_path() : std::filesystem::path(".");
  // With a reserve of 0 this is never true; if statvfs fails, the base class alone decides.
  if (statvfs(folder.c_str(), &disk) == 0 && uint64_t{disk.f_bavail} * disk.f_frsize < diskReserve_) {
    Note("the disk holding " + file_.string() + " has less than " + std::to_string(diskReserve_ >> 20) + " MiB free");
    return false;
  }
  return SqlRunStore::CanWrite();
}

SqliteRunStore::~SqliteRunStore() {
  if (lockFd_ >= 0) close(lockFd_);
}

}  // namespace sb::server
