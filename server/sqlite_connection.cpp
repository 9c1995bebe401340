/*
 * Opens a database file and runs SQL on that one handle: scripts through sqlite3_exec, single
 * statements with values and rows through prepare, bind and step. A failed open leaves db_ null;
 * Script and Run then return false and error_ keeps the reason. The handle is opened without
 * SQLite's own mutex, so two threads must not use it at once.
 */
#include "server/sqlite_connection.h"

#include <sqlite3.h>

namespace sb::server {

namespace {

// How long a statement waits for another writer's lock before it fails.
constexpr int kBusyMilliseconds = 5000;

}  // namespace

SqliteConnection::SqliteConnection(const std::filesystem::path& file) {
  int rc = sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                           nullptr);
  if (rc != SQLITE_OK) {
    error_ = "cannot open " + file.string() + ": " + (db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc));
    // A failed open can still hand back a handle: its message is read first, then it is closed.
    sqlite3_close(db_);
    db_ = nullptr;
    return;
  }
  sqlite3_busy_timeout(db_, kBusyMilliseconds);
  Script("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;");
}

bool SqliteConnection::BeginNow() {
  if (!db_) return false;
  // With no timeout BEGIN IMMEDIATE fails at once when another connection holds the write lock.
  // The setting belongs to the handle, so the wait is put back for later statements.
  sqlite3_busy_timeout(db_, 0);
  bool ok = Begin();
  sqlite3_busy_timeout(db_, kBusyMilliseconds);
  return ok;
}

SqliteConnection::~SqliteConnection() { sqlite3_close(db_); }

bool SqliteConnection::Fail(const std::string& what) {
  error_ = what + (db_ ? std::string(": ") + sqlite3_errmsg(db_) : std::string());
  return false;
}

bool SqliteConnection::Script(std::string_view script) {
  if (!db_) return false;
  std::string text(script);
  char* message = nullptr;
  if (sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &message) == SQLITE_OK) return true;
  error_ = message ? message : "SQL script failed";
  sqlite3_free(message);
  return false;
}

void SqliteConnection::Rollback() {
  // Autocommit is off only inside a transaction, so this does nothing when none is open; error_
  // keeps the earlier failure.
  if (db_ && !sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

bool SqliteConnection::Run(std::string_view sql, const std::vector<SqlValue>& values, std::vector<SqlRow>* rows,
                           int64_t* changes) {
  if (!db_) return false;
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr) != SQLITE_OK)
    return Fail("prepare failed");
  for (size_t i = 0; i < values.size(); ++i) {
    // SQLite numbers $n by first appearance, not by n: in "SET board = $2 WHERE replay_hash = $1"
    // the $2 has index 1, so values are bound by name. One the statement does not name is skipped.
    std::string name = "$" + std::to_string(i + 1);
    int index = sqlite3_bind_parameter_index(stmt, name.c_str());
    if (index == 0) continue;
    const SqlValue& v = values[i];
    int rc = v.isText ? sqlite3_bind_text(stmt, index, v.text.data(), static_cast<int>(v.text.size()), SQLITE_TRANSIENT)
                      : sqlite3_bind_int64(stmt, index, v.number);
    if (rc != SQLITE_OK) {
      sqlite3_finalize(stmt);
      return Fail("bind failed");
    }
  }
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    if (!rows) continue;
    SqlRow row;
    for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
      if (sqlite3_column_type(stmt, c) == SQLITE_TEXT) {
        const unsigned char* text = sqlite3_column_text(stmt, c);
        row.emplace_back(std::string(reinterpret_cast<const char*>(text), sqlite3_column_bytes(stmt, c)));
      } else {
        // Whatever is not text is read as an integer, so NULL becomes 0.
        row.emplace_back(static_cast<int64_t>(sqlite3_column_int64(stmt, c)));
      }
    }
    rows->push_back(std::move(row));
  }
  if (changes) *changes = sqlite3_changes(db_);
  bool ok = rc == SQLITE_DONE || Fail("step failed");
  sqlite3_finalize(stmt);
  return ok;
}

}  // namespace sb::server
