#pragma once
// The default store for one server: a SQLite file, nothing to install. A second server on the
// same file is refused (its queue would be shared without leases that SQLite cannot skip).
#include <filesystem>

#include "server/sql_run_store.h"

namespace sb::server {

class SqliteRunStore : public SqlRunStore {
 public:
  explicit SqliteRunStore(const std::filesystem::path& file);
  ~SqliteRunStore() override;
  SqliteRunStore(const SqliteRunStore&) = delete;
  // Also frees the leases a killed predecessor left: holding the file's lock proves it is gone, so
  // its runs are verified again at once rather than when its leases would have run out.
  bool Migrate() override;

 private:
  int lockFd_ = -1;
};

}  // namespace sb::server
