/*
 * Sets the shared SQL store up for PostgreSQL: two connections to one database, a claim that skips
 * rows another transaction has locked, and a lock statement for migrations.
 */
#include "server/postgres_run_store.h"

#include "server/postgres_connection.h"
#include "server/store_schema.h"

namespace sb::server {

namespace {

std::string ClaimSql() {
  return std::string(StoreSchema::kClaimHead) + " FOR UPDATE SKIP LOCKED" + std::string(StoreSchema::kClaimTail);
}

}  // namespace

PostgresRunStore::PostgresRunStore(const std::string& conninfo, const std::string& password)
    : SqlRunStore(std::make_unique<PostgresConnection>(conninfo, password),
                  std::make_unique<PostgresConnection>(conninfo, password), ClaimSql()) {
  // The lock belongs to the transaction and goes at its commit or rollback; servers exclude each
  // other just by using the same number.
  SetMigrationLock("SELECT pg_advisory_xact_lock(7261)");
}

}  // namespace sb::server
