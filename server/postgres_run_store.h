#pragma once
// The store for a shared deployment: PostgreSQL through libpqxx, same schema and migrations as
// SQLite. libpqxx reports failures by exception; they stop at this class and become values.
#include <memory>
#include <mutex>
#include <string>

#include "server/run_store.h"

namespace sb::server {

class PostgresRunStore : public RunStore {
 public:
  // A libpq connection string, e.g. "host=/run/postgresql dbname=switchback".
  explicit PostgresRunStore(const std::string& conninfo);
  ~PostgresRunStore() override;

  bool Migrate() override;
  InsertResult Insert(const VerifiedRun& run) override;
  std::optional<std::vector<BoardEntry>> Top(int count) override;
  std::optional<BoardEntry> Rank(const std::string& player) override;
  int SchemaVersion() override;
  std::string error() const override;

 private:
  int SchemaVersionLocked();
  bool Connected();

  std::string conninfo_;
  struct Connection;  // libpqxx's connection, kept out of this header
  std::unique_ptr<Connection> connection_;
  mutable std::mutex mutex_;
  std::string error_;
};

}  // namespace sb::server
