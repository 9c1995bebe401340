/*
 * Stores each score report through a short list in memory and builds the leaderboard page from the
 * table of runs. ReportScore puts a score in unstored_, and StoreUnstored moves the whole list
 * into the database in one transaction. LoadPage and the destructor try the same move, so a score
 * that met a lock gets further chances. Migrate and Exec set busy_, which tells a lock that will
 * pass from a file that cannot be used. Replays take another path, through the run poster, and go
 * nowhere until SetRunPoster has given one.
 */
#include "sdk/services/sqlite_game_services.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include <sqlite3.h>

#include "engine/file_system.h"
#include "engine/log.h"
#include "engine/time.h"
#include "sdk/services/run_poster.h"
#include "engine/ui_text.h"

namespace sb {

namespace {

// Each step takes the schema from the version before it to the next.
const char* const kMigrations[] = {
    "CREATE TABLE runs ("
    " id INTEGER PRIMARY KEY,"
    " leaderboard TEXT NOT NULL,"
    " player TEXT NOT NULL,"
    " score INTEGER NOT NULL,"
    " time INTEGER NOT NULL);"
    "CREATE INDEX runs_by_score ON runs (leaderboard, score DESC);",
};
// Step n leads from version n to n + 1, so the number of steps is the schema version. A new step
// without a raised kSchemaVersion does not compile.
static_assert(sizeof kMigrations / sizeof kMigrations[0] == SqliteGameServices::kSchemaVersion);

// A prepared statement that finalises itself.
class Statement {
 public:
  // A null connection or SQL that does not compile leaves stmt_ null. Binding to a null statement
  // only returns an error code, so callers may bind first and test the statement before they step
  // it.
  Statement(sqlite3* db, const char* sql) {
    if (db) sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr);
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  // A copy would finalise the same statement twice.
  Statement(const Statement&) = delete;
  explicit operator bool() const { return stmt_ != nullptr; }
  // SQLITE_TRANSIENT makes SQLite copy the text, so the string need not live until Step.
  // Parameters count from 1, columns from 0.
  void Bind(int i, const std::string& text) { sqlite3_bind_text(stmt_, i, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT); }
  void Bind(int i, int64_t value) { sqlite3_bind_int64(stmt_, i, value); }
  int Step() { return sqlite3_step(stmt_); }
  int64_t Int(int column) const { return sqlite3_column_int64(stmt_, column); }
  std::string Text(int column) const {
    const unsigned char* text = sqlite3_column_text(stmt_, column);
    // A NULL column gives a null pointer, read here as empty text. The byte count is asked for
    // after the text, so it is the length of that UTF-8 form.
    return text ? std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(sqlite3_column_bytes(stmt_, column))) : "";
  }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

}  // namespace

// Ends in one of three states: the file open and migrated, the file open but locked (Ready
// finishes the migration later), or a database in memory.
SqliteGameServices::SqliteGameServices(std::filesystem::path file, std::string playerName)
    : file_(std::move(file)), player_(std::move(playerName)) {
  OpenResult opened = Open();
  if (opened == OpenResult::Ok) return;
  if (opened == OpenResult::Busy) {
    Log::Warning("Leaderboard database " + file_.string() + " is busy (another game is writing to it); it is shared and read again when free");
    return;
  }
  // With no file there is nothing to keep aside: it could not even be created, and a second try
  // would meet the same trouble.
  if (files::Exists(file_)) {
    Log::Error("Leaderboard database " + file_.string() + " cannot be used; keeping it aside and starting a fresh one");
    files::KeepAside(file_);
    if (Open() == OpenResult::Ok) return;
  }
  Log::Error("Leaderboard database " + file_.string() + " cannot be created; scores are kept in memory for this launch");
  // SQLite's own name for a database in memory, which is gone when its connection closes.
  file_ = ":memory:";
  Open();
}

SqliteGameServices::~SqliteGameServices() {
  if (!unstored_.empty() && db_) {
    // The game is closing: no frame to keep, so the other game's lock is worth a short wait.
    sqlite3_busy_timeout(db_, kClosingWaitMs);
    if (!StoreUnstored())
      Log::Error("Leaderboard: " + std::to_string(unstored_.size()) + " score(s) could not be stored before the game closed");
  }
  // Closing a null connection does nothing. The statements are locals of their methods, so none is
  // still open here.
  sqlite3_close(db_);
}

// Busy leaves db_ open, since Ready needs the connection to try again. Unusable leaves it null.
SqliteGameServices::OpenResult SqliteGameServices::Open() {
  sqlite3_close(db_);
  db_ = nullptr;
  migrated_ = false;
  if (sqlite3_open_v2(file_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK) {
    // Two games on one data folder (a window and the simulator) take turns at the file; nothing
    // waits for the other's lock during play (a score that meets one is kept and stored later).
    sqlite3_busy_timeout(db_, 0);
    if (Migrate()) return OpenResult::Ok;
    if (busy_) return OpenResult::Busy;
  }
  // A failed open can still hand back a connection, which must be closed too.
  sqlite3_close(db_);
  db_ = nullptr;
  return OpenResult::Unusable;
}

namespace {
// Extended codes keep the primary code in their low byte: SQLITE_BUSY_SNAPSHOT is 517, and 517 &
// 0xff is 5, SQLITE_BUSY.
bool IsBusy(int code) { return (code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED; }
}  // namespace

bool SqliteGameServices::Ready() { return migrated_ || (db_ && Migrate()); }

// Sets busy_ only on failure; a success leaves it as it was.
bool SqliteGameServices::Exec(const char* sql) {
  char* error = nullptr;
  int code = sqlite3_exec(db_, sql, nullptr, nullptr, &error);
  if (code == SQLITE_OK) return true;
  busy_ = IsBusy(code);
  // Another game's lock is no fault: the callers keep what they could not store.
  if (!busy_) Log::Error(std::string("Leaderboard database: ") + (error ? error : sqlite3_errstr(code)));
  sqlite3_free(error);
  return false;
}

bool SqliteGameServices::Migrate() {
  // user_version is a number in the database's header, 0 in a new file, so a new file goes through
  // every step.
  Statement version(db_, "PRAGMA user_version");
  // A file that is not a database fails here, at its first read.
  int code = version ? version.Step() : sqlite3_errcode(db_);
  busy_ = IsBusy(code);
  if (code != SQLITE_ROW) return false;
  int64_t at = version.Int(0);
  // busy_ is false by now, so Open calls the file unusable and the constructor keeps it aside
  // instead of writing to a schema it does not know.
  if (at > kSchemaVersion) {
    Log::Error("Leaderboard database " + file_.string() + " has schema " + std::to_string(at) + ", newer than this game's " +
               std::to_string(kSchemaVersion));
    return false;
  }
  for (int64_t step = at; step < kSchemaVersion; ++step) {
    // The tables and the version change in one transaction, so a crash cannot leave one without
    // the other. From version 0, kMigrations[0] runs and the version becomes 1.
    std::string sql = std::string("BEGIN;") + kMigrations[step] + "PRAGMA user_version = " + std::to_string(step + 1) + ";COMMIT;";
    if (!Exec(sql.c_str())) {
      // The rollback can fail as well and overwrite busy_, but Open must learn why the migration
      // itself failed.
      bool busy = busy_;
      Exec("ROLLBACK;");
      busy_ = busy;
      return false;
    }
  }
  migrated_ = true;
  return true;
}

void SqliteGameServices::InitializeInstance(const GameServicesConfig& config) { debugLogging_ = config.debugLogging; }

std::string SqliteGameServices::LocalPlayerName() {
  // The reentrant form: games on other threads of this process may be asking at the same time.
  passwd entry{};
  passwd* found = nullptr;
  std::vector<char> buffer(16384);
  // A user without an entry gives 0 with found still null. The name points into buffer, and the
  // returned string copies it before buffer goes.
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name &&
      *found->pw_name)
    return found->pw_name;
  if (const char* user = std::getenv("USER"); user && *user) return user;
  return "player";
}

void SqliteGameServices::Authenticate(ResultCallback callback) {
  authenticated_ = !player_.empty();
  if (debugLogging_) Log::Info("Game services: " + (authenticated_ ? "signed in as " + player_ : std::string("no local player")));
  callback(authenticated_);
}

// False to the callback means not stored yet: the score stays in unstored_ with the time of this
// report, not of its later storing.
void SqliteGameServices::ReportScore(int64_t score, const std::string& leaderboardId, ResultCallback callback) {
  // With 100 scores waiting the oldest goes first, so the list never passes kMaxUnstored.
  if (unstored_.size() >= kMaxUnstored) unstored_.erase(unstored_.begin());
  unstored_.push_back({leaderboardId, score, static_cast<int64_t>(Time::WallClockSeconds())});
  bool ok = StoreUnstored();
  if (ok && debugLogging_) Log::Info("Game services: score " + std::to_string(score) + " reported to " + leaderboardId);
  callback(ok);
}

// All or nothing: the list is cleared only after COMMIT succeeded, so a failure neither loses a
// score nor stores it twice.
bool SqliteGameServices::StoreUnstored() {
  if (unstored_.empty()) return true;
  // Immediate: the write lock is taken first, not refused halfway through the transaction.
  bool ok = Ready() && Exec("BEGIN IMMEDIATE;");
  for (size_t i = 0; ok && i < unstored_.size(); ++i) {
    Statement insert(db_, "INSERT INTO runs (leaderboard, player, score, time) VALUES (?1, ?2, ?3, ?4)");
    insert.Bind(1, unstored_[i].leaderboardId);
    insert.Bind(2, player_);
    insert.Bind(3, unstored_[i].score);
    insert.Bind(4, unstored_[i].time);
    ok = insert && insert.Step() == SQLITE_DONE;
  }
  ok = ok && Exec("COMMIT;");
  if (ok) {
    if (unstoredSaid_) Log::Info("Leaderboard: the kept score(s) are stored");
    unstored_.clear();
    unstoredSaid_ = false;
    return true;
  }
  // Called directly, not through Exec: when BEGIN itself failed there is no transaction to roll
  // back, and Exec would log that and change busy_, which the warning below reads.
  if (db_) sqlite3_exec(db_, "ROLLBACK;", nullptr, nullptr, nullptr);
  if (!unstoredSaid_)
    Log::Warning("Leaderboard: the score " + std::to_string(unstored_.back().score) + " cannot be stored now (" +
                 (busy_ ? "another game holds the database" : "the database cannot be written") +
                 "); it is kept and stored at the next chance");
  // One warning covers a whole stretch of failures; the next success clears this.
  unstoredSaid_ = true;
  return false;
}

LeaderboardPage SqliteGameServices::LoadPage(const std::string& leaderboardId, int count) {
  LeaderboardPage page;
  page.leaderboardId = leaderboardId;
  StoreUnstored();  // the page shows every score the player made
  if (!Ready()) {
    page.error = "The leaderboard is busy; try again in a moment";
    return page;
  }
  // Of equal scores the earlier run stands higher, and the id settles runs of the same second.
  Statement top(db_, "SELECT player, score, time FROM runs WHERE leaderboard = ?1 ORDER BY score DESC, time ASC, id ASC LIMIT ?2");
  if (!top) {
    page.error = "The leaderboard cannot be read";
    return page;
  }
  top.Bind(1, leaderboardId);
  top.Bind(2, static_cast<int64_t>(count));
  while (top.Step() == SQLITE_ROW)
    page.top.push_back({static_cast<int>(page.top.size()) + 1, top.Text(0), top.Int(1), top.Int(2)});
  Statement best(db_, "SELECT score, time FROM runs WHERE leaderboard = ?1 AND player = ?2 ORDER BY score DESC, time ASC LIMIT 1");
  best.Bind(1, leaderboardId);
  best.Bind(2, player_);
  if (best && best.Step() == SQLITE_ROW) {
    LeaderboardEntry entry{0, player_, best.Int(0), best.Int(1)};
    // Only strictly higher scores count, so with 90, 80 and 80 stored a player whose best is 80
    // has rank 2. If the count fails the rank stays 0.
    Statement above(db_, "SELECT COUNT(*) FROM runs WHERE leaderboard = ?1 AND score > ?2");
    above.Bind(1, leaderboardId);
    above.Bind(2, entry.score);
    if (above && above.Step() == SQLITE_ROW) entry.rank = static_cast<int>(above.Int(0)) + 1;
    page.playerBest = entry;
  }
  return page;
}

void SqliteGameServices::ShowLeaderboardUI(const std::string& leaderboardId) {
  LeaderboardScreenHost* host = screenHost();
  if (!host) return;
  LeaderboardPage page = LoadPage(leaderboardId, 10);
  if (poster_) {
    // Uses what the poster has learnt so far; the page does not wait for the server.
    ShowGlobalBoard(poster_->board(), page);
    poster_->RetryNow();  // fresher for the next look
  }
  host->Present(page);
}

void SqliteGameServices::SubmitRun(const std::string& replayBytes) {
  if (poster_) poster_->Submit(replayBytes);
}

void SqliteGameServices::FetchRun(const std::string& runId) {
  if (poster_) return poster_->FetchReplay(runId);
  GameServices::FetchRun(runId);
}

std::optional<FetchedRun> SqliteGameServices::TakeFetchedRun() {
  return poster_ ? poster_->TakeFetchedReplay() : GameServices::TakeFetchedRun();
}

// A poster set before is destroyed here, which needs the full type from run_poster.h.
void SqliteGameServices::SetRunPoster(std::unique_ptr<RunPoster> poster) { poster_ = std::move(poster); }

}  // namespace sb
