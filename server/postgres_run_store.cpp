#include "server/postgres_run_store.h"

#include <pqxx/pqxx>

#include "server/store_schema.h"

namespace sb::server {

namespace {
std::string Sql(std::string_view s) { return std::string(s); }
}  // namespace

struct PostgresRunStore::Connection {
  explicit Connection(const std::string& conninfo) : c(conninfo) {}
  pqxx::connection c;
};

PostgresRunStore::PostgresRunStore(const std::string& conninfo) : conninfo_(conninfo) {
  std::lock_guard lock(mutex_);
  Connected();
}

PostgresRunStore::~PostgresRunStore() = default;

std::string PostgresRunStore::error() const {
  std::lock_guard lock(mutex_);
  return error_;
}

// (Re)connects when the connection is gone, so a database restart costs requests, not the server.
bool PostgresRunStore::Connected() {
  if (connection_ && connection_->c.is_open()) return true;
  try {
    connection_ = std::make_unique<Connection>(conninfo_);
    return true;
  } catch (const std::exception& e) {
    connection_.reset();
    error_ = std::string("cannot connect to PostgreSQL: ") + e.what();
    return false;
  }
}

int PostgresRunStore::SchemaVersionLocked() {
  if (!Connected()) return -1;
  try {
    pqxx::work w(connection_->c);
    w.exec(Sql(StoreSchema::kCreateVersionTable));
    int version = w.exec(Sql(StoreSchema::kReadVersion))[0][0].as<int>();
    w.commit();
    return version;
  } catch (const std::exception& e) {
    error_ = e.what();
    return -1;
  }
}

int PostgresRunStore::SchemaVersion() {
  std::lock_guard lock(mutex_);
  return SchemaVersionLocked();
}

bool PostgresRunStore::Migrate() {
  std::lock_guard lock(mutex_);
  int version = SchemaVersionLocked();
  if (version < 0) return false;
  const auto& migrations = StoreSchema::Migrations();
  for (size_t n = static_cast<size_t>(version) + 1; n <= migrations.size(); ++n) {
    try {
      pqxx::work w(connection_->c);
      w.exec(Sql(migrations[n - 1]));
      w.exec_params(Sql(StoreSchema::kRecordVersion), static_cast<int64_t>(n));
      w.commit();
    } catch (const std::exception& e) {
      error_ = "migration " + std::to_string(n) + " failed: " + e.what();
      return false;
    }
  }
  return true;
}

InsertResult PostgresRunStore::Insert(const VerifiedRun& run) {
  std::lock_guard lock(mutex_);
  if (!Connected()) return InsertResult::Failed;
  try {
    pqxx::work w(connection_->c);
    int64_t seq = w.exec(Sql(StoreSchema::kNextSeq))[0][0].as<int64_t>();
    pqxx::result inserted =
        w.exec_params(Sql(StoreSchema::kInsertRun), run.replayHash, run.player, run.score, int64_t{run.diamonds},
                      int64_t{run.frames}, run.version, run.submittedAt, seq);
    if (inserted.affected_rows() == 0) return InsertResult::Duplicate;
    w.exec_params(Sql(StoreSchema::kUpsertBest), run.player, run.score, int64_t{run.diamonds}, run.replayHash, seq);
    w.commit();
    return InsertResult::Stored;
  } catch (const std::exception& e) {
    error_ = e.what();
    return InsertResult::Failed;
  }
}

std::optional<std::vector<BoardEntry>> PostgresRunStore::Top(int count) {
  std::lock_guard lock(mutex_);
  if (!Connected()) return std::nullopt;
  try {
    pqxx::read_transaction r(connection_->c);
    std::vector<BoardEntry> board;
    for (const auto& row : r.exec_params(Sql(StoreSchema::kTop), count))
      board.push_back({static_cast<int64_t>(board.size()) + 1, row[0].as<std::string>(), row[1].as<int32_t>(),
                       static_cast<uint32_t>(row[2].as<int64_t>())});
    return board;
  } catch (const std::exception& e) {
    error_ = e.what();
    return std::nullopt;
  }
}

std::optional<BoardEntry> PostgresRunStore::Rank(const std::string& player) {
  std::lock_guard lock(mutex_);
  if (!Connected()) return std::nullopt;
  try {
    pqxx::read_transaction r(connection_->c);
    pqxx::result best = r.exec_params(Sql(StoreSchema::kBestOf), player);
    if (best.empty()) return BoardEntry{0, player, 0, 0};
    int32_t score = best[0][0].as<int32_t>();
    int64_t ahead = r.exec_params(Sql(StoreSchema::kAhead), score, best[0][2].as<int64_t>())[0][0].as<int64_t>();
    return BoardEntry{ahead + 1, player, score, static_cast<uint32_t>(best[0][1].as<int64_t>())};
  } catch (const std::exception& e) {
    error_ = e.what();
    return std::nullopt;
  }
}

}  // namespace sb::server
