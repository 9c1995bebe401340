#pragma once
// The store for a shared deployment: PostgreSQL, same schema and migrations as SQLite. Several
// servers on one database are one service: each lease is taken with FOR UPDATE SKIP LOCKED, so no
// two servers take the same submission, and a lease runs out, so a killed server's work is taken over.
#include <string>

#include "server/sql_run_store.h"

namespace sb::server {

class PostgresRunStore : public SqlRunStore {
 public:
  // A libpq connection string, e.g. "host=/run/postgresql dbname=switchback".
  // password: kept apart from the string (see PostgresConnection).
  explicit PostgresRunStore(const std::string& conninfo, const std::string& password = "");
};

}  // namespace sb::server
