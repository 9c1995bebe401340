#pragma once
// The two stores the server tests run against: SQLite in a scratch folder, and PostgreSQL when
// SWITCHBACK_TEST_PG names a server (tests/server/with_postgres.sh starts one).
#include <memory>
#include <ostream>
#include <string>

#include "server/run_store.h"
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
inline const char* kNoPostgres =
    "SWITCHBACK_TEST_PG is not set: the PostgreSQL store is tested by the server.postgres test";

inline void PrintTo(const Backend& b, std::ostream* os) { *os << b.name; }

}  // namespace sb::server
