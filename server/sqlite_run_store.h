#pragma once
// The default store for one server: a SQLite file, nothing to install. A second server on the
// same file is refused (its queue would be shared without leases that SQLite cannot skip).
#include <cstdint>
#include <filesystem>
#include <memory>

#include "server/sql_run_store.h"

namespace sb::server {

class SqliteRunStore : public SqlRunStore {
 public:
  // Below diskReserve bytes free on the file's disk the store says it cannot write: a full disk
  // is seen before a write fails halfway.
  static constexpr uint64_t kDiskReserve = uint64_t{64} << 20;
  explicit SqliteRunStore(const std::filesystem::path& file, uint64_t diskReserve = kDiskReserve);
  // The operator's way in beside a running server (review decisions): no server lock taken, no
  // lease touched; SQLite keeps the two writers apart.
  static std::unique_ptr<SqliteRunStore> ForOperator(const std::filesystem::path& file);
  ~SqliteRunStore() override;
  SqliteRunStore(const SqliteRunStore&) = delete;
  // Also frees the leases a killed predecessor left: holding the file's lock proves it is gone, so
  // its runs are verified again at once rather than when its leases would have run out.
  bool Migrate() override;
  bool CanWrite() override;

 private:
  struct Operator {};
  SqliteRunStore(const std::filesystem::path& file, Operator);

  std::filesystem::path file_;
  uint64_t diskReserve_;
  int lockFd_ = -1;
  bool server_ = true;
};

}  // namespace sb::server
