/*
 * Declares the SQLite connection that owns its handle from construction to destruction and keeps
 * the text of its last failure.
 */
#pragma once
// SqlConnection over one SQLite handle (WAL, so a reader's handle reads while the writer writes).
#include <filesystem>
#include <string>

#include "server/sql_connection.h"

struct sqlite3;

namespace sb::server {

class SqliteConnection : public SqlConnection {
 public:
  explicit SqliteConnection(const std::filesystem::path& file);
  ~SqliteConnection() override;
  SqliteConnection(const SqliteConnection&) = delete;

  bool Run(std::string_view sql, const std::vector<SqlValue>& values, std::vector<SqlRow>* rows = nullptr,
           int64_t* changes = nullptr) override;
  bool Script(std::string_view sql) override;
  // IMMEDIATE takes the write lock here, so a transaction that reads first cannot lose it to
  // another writer halfway.
  bool Begin() override { return Script("BEGIN IMMEDIATE"); }
  bool BeginNow() override;
  bool Commit() override { return Script("COMMIT"); }
  void Rollback() override;
  std::string error() const override { return error_; }

 private:
  bool Fail(const std::string& what);

  sqlite3* db_ = nullptr;
  // A later success does not clear it.
  std::string error_;
};

}  // namespace sb::server
