/*
 * Opens the stores that the server tests run against; the PostgreSQL path first rebuilds a scratch
 * schema, and an empty connection string from that step becomes a null store.
 */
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

std::string PostgresScratch(const std::string& schema) {
  const char* base = std::getenv("SWITCHBACK_TEST_PG");
  if (!base) return "";
  try {
    pqxx::connection c(base);
    pqxx::work w(c);
    // Drop and create share one transaction, so a failure leaves the earlier schema in place. A
    // second call with the same name discards what the first stored.
    w.exec("DROP SCHEMA IF EXISTS " + w.quote_name(schema) + " CASCADE");
    w.exec("CREATE SCHEMA " + w.quote_name(schema));
    w.commit();
  } catch (const std::exception& e) {
    ADD_FAILURE() << "cannot prepare the test schema: " << e.what();
    return "";
  }
  return std::string(base) + " options='-csearch_path=" + schema + "'";
}

std::unique_ptr<RunStore> OpenPostgres(const test::TempFolder&) {
  std::string conninfo = PostgresScratch("store_test");
  if (conninfo.empty()) return nullptr;
  return std::make_unique<PostgresRunStore>(conninfo);
}

}  // namespace sb::server
