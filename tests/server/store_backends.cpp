/*
 * Opening a store and coming back to it are separate paths: the PostgreSQL open drops and
 * recreates its schema, while Reopen and Peek only rebuild the same connection string and so find
 * the rows left behind. The paths meet through the file name runs.sqlite or the one schema
 * constant. A null store means no server is named or, on open, that the schema could not be
 * prepared.
 */
#include "tests/server/store_backends.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <pqxx/pqxx>
#include <string>

#include "server/postgres_connection.h"
#include "server/postgres_run_store.h"
#include "server/sqlite_connection.h"
#include "server/sqlite_run_store.h"

namespace sb::server {

std::unique_ptr<RunStore> OpenSqlite(const test::TempFolder& temp) {
  return std::make_unique<SqliteRunStore>(temp / "runs.sqlite");
}

namespace {

constexpr const char* kStoreSchema = "store_test";

// The base must be in key=value form to take the suffix: "host=x" becomes "host=x
// options='-csearch_path=store_test'". The schema goes in unquoted, so it has to be a plain
// lower-case name.
std::string InSchema(const char* base, const std::string& schema) {
  return std::string(base) + " options='-csearch_path=" + schema + "'";
}

}  // namespace

std::string PostgresScratch(const std::string& schema) {
  const char* base = std::getenv("SWITCHBACK_TEST_PG");
  if (!base) return "";
  try {
    pqxx::connection c(base);
    pqxx::work w(c);
    // Drop and create share one transaction, so a failure between them leaves the earlier schema
    // as it was.
    w.exec("DROP SCHEMA IF EXISTS " + w.quote_name(schema) + " CASCADE");
    w.exec("CREATE SCHEMA " + w.quote_name(schema));
    w.commit();
  } catch (const std::exception& e) {
    // A named server that fails is a test failure; an unset variable only gives the empty string.
    ADD_FAILURE() << "cannot prepare the test schema: " << e.what();
    return "";
  }
  return InSchema(base, schema);
}

std::unique_ptr<RunStore> OpenPostgres(const test::TempFolder&) {
  std::string conninfo = PostgresScratch(kStoreSchema);
  if (conninfo.empty()) return nullptr;
  return std::make_unique<PostgresRunStore>(conninfo);
}

std::unique_ptr<RunStore> Reopen(const Backend& backend, const test::TempFolder& temp) {
  if (std::string(backend.name) == "Sqlite") return OpenSqlite(temp);
  const char* base = std::getenv("SWITCHBACK_TEST_PG");
  if (!base) return nullptr;
  return std::make_unique<PostgresRunStore>(InSchema(base, kStoreSchema));
}

std::unique_ptr<SqlConnection> Peek(const Backend& backend, const test::TempFolder& temp) {
  if (std::string(backend.name) == "Sqlite") return std::make_unique<SqliteConnection>(temp / "runs.sqlite");
  const char* base = std::getenv("SWITCHBACK_TEST_PG");
  if (!base) return nullptr;
  return std::make_unique<PostgresConnection>(InSchema(base, kStoreSchema));
}

}  // namespace sb::server
