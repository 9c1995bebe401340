#include "tests/server/store_backends.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <pqxx/pqxx>
#include <string>

#include "server/postgres_run_store.h"
#include "server/sqlite_run_store.h"

namespace sb::server {

std::unique_ptr<RunStore> OpenSqlite(const test::TempFolder& temp) {
  return std::make_unique<SqliteRunStore>(temp / "runs.sqlite");
}

std::unique_ptr<RunStore> OpenPostgres(const test::TempFolder&) {
  const char* base = std::getenv("SWITCHBACK_TEST_PG");
  if (!base) return nullptr;
  try {
    pqxx::connection c(base);
    pqxx::work w(c);
    w.exec("DROP SCHEMA IF EXISTS store_test CASCADE");
    w.exec("CREATE SCHEMA store_test");
    w.commit();
  } catch (const std::exception& e) {
    ADD_FAILURE() << "cannot prepare the test schema: " << e.what();
    return nullptr;
  }
  return std::make_unique<PostgresRunStore>(std::string(base) + " options='-csearch_path=store_test'");
}

}  // namespace sb::server
