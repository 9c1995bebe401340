#include "server/sqlite_run_store.h"

#include <sqlite3.h>

#include "server/store_schema.h"

namespace sb::server {

SqliteRunStore::SqliteRunStore(const std::filesystem::path& file) {
  int rc = sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                           nullptr);
  if (rc != SQLITE_OK) {
    error_ = "cannot open " + file.string() + ": " + (db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc));
    sqlite3_close(db_);
    db_ = nullptr;
    return;
  }
  sqlite3_busy_timeout(db_, 5000);
  Exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;");
}

SqliteRunStore::~SqliteRunStore() { sqlite3_close(db_); }

std::string SqliteRunStore::error() const {
  std::lock_guard lock(mutex_);
  return error_;
}

bool SqliteRunStore::Fail(std::string what) {
  error_ = std::move(what) + (db_ ? std::string(": ") + sqlite3_errmsg(db_) : std::string());
  return false;
}

bool SqliteRunStore::Exec(std::string_view script) {
  if (!db_) return false;
  std::string text(script);
  char* message = nullptr;
  if (sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &message) == SQLITE_OK) return true;
  error_ = message ? message : "SQL script failed";
  sqlite3_free(message);
  return false;
}

bool SqliteRunStore::Run(std::string_view sql, const std::vector<Value>& values, std::vector<Row>* rows,
                         int* changes) {
  if (!db_) return false;
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr) != SQLITE_OK)
    return Fail("prepare failed");
  for (size_t i = 0; i < values.size(); ++i) {
    std::string name = "$" + std::to_string(i + 1);
    int index = sqlite3_bind_parameter_index(stmt, name.c_str());
    if (index == 0) continue;
    const Value& v = values[i];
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
    Row row;
    for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
      if (sqlite3_column_type(stmt, c) == SQLITE_TEXT) {
        const unsigned char* text = sqlite3_column_text(stmt, c);
        row.emplace_back(std::string(reinterpret_cast<const char*>(text), sqlite3_column_bytes(stmt, c)));
      } else {
        row.emplace_back(static_cast<int64_t>(sqlite3_column_int64(stmt, c)));
      }
    }
    rows->push_back(std::move(row));
  }
  if (changes) *changes = sqlite3_changes(db_);
  sqlite3_finalize(stmt);
  return rc == SQLITE_DONE || Fail("step failed");
}

int SqliteRunStore::SchemaVersionLocked() {
  std::vector<Row> rows;
  if (!Exec(StoreSchema::kCreateVersionTable) || !Run(StoreSchema::kReadVersion, {}, &rows) || rows.empty()) return -1;
  return static_cast<int>(rows[0][0].number);
}

int SqliteRunStore::SchemaVersion() {
  std::lock_guard lock(mutex_);
  return SchemaVersionLocked();
}

bool SqliteRunStore::Migrate() {
  std::lock_guard lock(mutex_);
  if (!db_) return false;
  int version = SchemaVersionLocked();
  if (version < 0) return false;
  const auto& migrations = StoreSchema::Migrations();
  for (size_t n = static_cast<size_t>(version) + 1; n <= migrations.size(); ++n) {
    bool ok = Exec("BEGIN IMMEDIATE") && Exec(migrations[n - 1]) &&
              Run(StoreSchema::kRecordVersion, {static_cast<int64_t>(n)}) && Exec("COMMIT");
    if (!ok) {
      std::string why = error_;
      Exec("ROLLBACK");
      error_ = "migration " + std::to_string(n) + " failed: " + why;
      return false;
    }
  }
  return true;
}

InsertResult SqliteRunStore::Insert(const VerifiedRun& run) {
  std::lock_guard lock(mutex_);
  std::vector<Row> seqRows;
  int inserted = 0;
  bool ok = Exec("BEGIN IMMEDIATE") && Run(StoreSchema::kNextSeq, {}, &seqRows) && !seqRows.empty();
  int64_t seq = ok ? seqRows[0][0].number : 0;
  ok = ok && Run(StoreSchema::kInsertRun,
                 {run.replayHash, run.player, int64_t{run.score}, int64_t{run.diamonds}, int64_t{run.frames},
                  run.version, run.submittedAt, seq},
                 nullptr, &inserted);
  ok = ok && (inserted == 0 ||
              Run(StoreSchema::kUpsertBest, {run.player, int64_t{run.score}, int64_t{run.diamonds}, run.replayHash, seq}));
  if (!ok || !Exec("COMMIT")) {
    Exec("ROLLBACK");
    return InsertResult::Failed;
  }
  return inserted == 0 ? InsertResult::Duplicate : InsertResult::Stored;
}

std::optional<std::vector<BoardEntry>> SqliteRunStore::Top(int count) {
  std::lock_guard lock(mutex_);
  std::vector<Row> rows;
  if (!Run(StoreSchema::kTop, {int64_t{count}}, &rows)) return std::nullopt;
  std::vector<BoardEntry> board;
  for (Row& r : rows)
    board.push_back({static_cast<int64_t>(board.size()) + 1, std::move(r[0].text), static_cast<int32_t>(r[1].number),
                     static_cast<uint32_t>(r[2].number)});
  return board;
}

std::optional<BoardEntry> SqliteRunStore::Rank(const std::string& player) {
  std::lock_guard lock(mutex_);
  std::vector<Row> best, ahead;
  if (!Run(StoreSchema::kBestOf, {player}, &best)) return std::nullopt;
  if (best.empty()) return BoardEntry{0, player, 0, 0};
  if (!Run(StoreSchema::kAhead, {best[0][0].number, best[0][2].number}, &ahead) || ahead.empty()) return std::nullopt;
  return BoardEntry{ahead[0][0].number + 1, player, static_cast<int32_t>(best[0][0].number),
                    static_cast<uint32_t>(best[0][1].number)};
}

}  // namespace sb::server
