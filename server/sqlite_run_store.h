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

 private:
  int lockFd_ = -1;
};

}  // namespace sb::server
