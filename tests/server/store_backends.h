#pragma once
// The two stores the server tests run against: SQLite in a scratch folder, and PostgreSQL when
// SWITCHBACK_TEST_PG names a server (tests/server/with_postgres.sh starts one).
#include <memory>
#include <ostream>
#include <string>

#include "server/run_store.h"
#include "server/sql_connection.h"
#include "tests/engine/temp_folder.h"

namespace sb::server {

struct Backend {
  const char* name;
  // Nothing when the backend is not available.
  std::unique_ptr<RunStore> (*open)(const test::TempFolder& temp);
};

std::unique_ptr<RunStore> OpenSqlite(const test::TempFolder& temp);
// A fresh schema on the shared server, so tests never see each other's runs.
std::unique_ptr<RunStore> OpenPostgres(const test::TempFolder& temp);
// The connection string of a fresh, empty schema of that name; empty when there is no server.
std::string PostgresScratch(const std::string& schema);
// The backend's store over the database it opened last in temp, as it was left (a restart).
std::unique_ptr<RunStore> Reopen(const Backend& backend, const test::TempFolder& temp);
// A connection of its own to the database the backend's store opened last in temp, to look at
// what it keeps (and to lay out a database as an older server left it).
std::unique_ptr<SqlConnection> Peek(const Backend& backend, const test::TempFolder& temp);
inline const char* kNoPostgres =
    "SWITCHBACK_TEST_PG is not set: the PostgreSQL store is tested by the server.postgres test";

inline void PrintTo(const Backend& b, std::ostream* os) { *os << b.name; }

}  // namespace sb::server
