/*
 * Keeps a leaderboard's submissions, names and verified runs in a SQL database through two
 * connections, each behind its own mutex: writes and migrations use the writer, lookups and boards
 * the reader. A submission enters through Admit, is leased by Claim, and ends in Finish, which
 * binds the player's name, records the verdict and adds the run in one transaction, or goes back
 * through GiveBack or Release. Insert adds a run without the queue, and Decide moves a run to
 * another board and rebuilds its player's best entry. Helpers ending in Locked expect the caller
 * to hold the writer's mutex with a transaction open. Failures leave their message in error() and
 * are told apart from answers such as "not found".
 */
#include "server/sql_run_store.h"

#include <algorithm>
#include <charconv>
#include <chrono>

#include "server/encoding.h"
#include "server/player_name.h"
#include "server/store_schema.h"

namespace sb::server {

// Text is read as a leading decimal number: "42" gives 42. Text that does not start with a number,
// or whose number does not fit 64 bits, gives 0, and no error is reported.
int64_t SqlValue::Int() const {
  if (!isText) return number;
  int64_t n = 0;
  std::from_chars(text.data(), text.data() + text.size(), n);
  return n;
}

namespace {

// Far longer than a write takes, far shorter than a write that waits for a lock gives up after.
constexpr int64_t kStuckWriteMilliseconds = 1000;

// The columns of StoreSchema::kFind, in order.
Submission FromRow(const SqlRow& r) {
  // Fields are taken by position, so a change to the column order of kFind must be made here and
  // in MayTryAgain too. The query also returns a tenth column, the hash of the bytes, which only
  // MayTryAgain reads.
  Submission s;
  s.id = r[0].Text();
  s.player = r[1].Text();
  s.publicKey = r[2].Text();
  s.status = r[3].Text();
  s.score = static_cast<int32_t>(r[4].Int());
  s.diamonds = static_cast<uint32_t>(r[5].Int());
  s.frames = static_cast<uint32_t>(r[6].Int());
  s.matchesRecording = r[7].Int() != 0;
  s.reason = r[8].Text();
  return s;
}

// A submission that ended in an error or under a taken name is tried again; one that was refused,
// only with other bytes (a mended file), so a refused forgery cannot make the server play it again
// and again.
bool MayTryAgain(const SqlRow& standing, const NewSubmission& s) {
  // Column 3 is the status and column 9 the hash stored with the earlier attempt. A status not
  // named here, such as "queued" or "verified", makes the standing submission the answer.
  std::string status = standing[3].Text();
  return status == "error" || status == "name-taken" || (status == "refused" && standing[9].Text() != s.bytesHash);
}

}  // namespace

SqlRunStore::SqlRunStore(std::unique_ptr<SqlConnection> writer, std::unique_ptr<SqlConnection> reader,
                         std::string claimSql)
    : claimSql_(std::move(claimSql)) {
  writer_.db = std::move(writer);
  reader_.db = std::move(reader);
}

// After this Migrate, SchemaVersion, Waiting and CanWrite give up without running a statement. The
// reason is kept in error() for the caller to show.
void SqlRunStore::Refuse(std::string why) {
  refused_ = why;
  Note(std::move(why));
}

// The message has a mutex of its own, so asking for it never waits behind a write that holds the
// writer.
std::string SqlRunStore::error() const {
  std::lock_guard lock(errorMutex_);
  return error_;
}

// Both connections share this one message. The latest failure replaces the one before it, and a
// later success does not clear it.
void SqlRunStore::Note(std::string why) {
  std::lock_guard lock(errorMutex_);
  error_ = std::move(why);
}

// The message is read before the rollback, which runs on the same connection. The result is always
// false, so a caller can write "return Fail(db)" or chain it after ||.
bool SqlRunStore::Fail(SqlConnection& db) {
  Note(db.error());
  db.Rollback();
  return false;
}

// Makes the version table when needed, then reads it; -1 means either step failed. It opens no
// transaction, so Migrate can call it inside its own, and it takes no lock because both callers
// already hold the writer's mutex.
int SqlRunStore::SchemaVersionOn(SqlConnection& db) {
  std::vector<SqlRow> rows;
  if (!db.Run(StoreSchema::kCreateVersionTable, {}) || !db.Run(StoreSchema::kReadVersion, {}, &rows) || rows.empty()) {
    Note(db.error());
    return -1;
  }
  return static_cast<int>(rows[0][0].Int());
}

int SqlRunStore::SchemaVersion() {
  std::lock_guard lock(writer_.mutex);
  return refused_.empty() ? SchemaVersionOn(*writer_.db) : -1;
}

bool SqlRunStore::Migrate() {
  if (!refused_.empty()) return false;
  std::lock_guard lock(writer_.mutex);
  SqlConnection& db = *writer_.db;
  // One transaction, the lock taken first and the version table made and read inside it: servers
  // starting together on an empty database would otherwise race to create that table (and one
  // would fail on PostgreSQL's catalogue), then migrate once between them.
  int version = -1;
  // The order matters: the chain stops at the first failure, and version stays -1 unless it was
  // read after the lock was taken. The message below uses that to tell a failed start from a
  // failed migration.
  bool ok = db.Begin() && (migrationLock_.empty() || db.Run(migrationLock_, {})) &&
            (version = SchemaVersionOn(db)) >= 0;
  const auto& migrations = StoreSchema::Migrations();
  // Migrations count from 1 while the vector counts from 0. At version 3 with 5 migrations, n runs
  // over 4 and 5 and uses elements 3 and 4. When the version could not be read, max() keeps n at 1
  // and ok stops the loop before it begins.
  size_t n = static_cast<size_t>(std::max(version, 0)) + 1;
  // Each step records its number right after its script, and all steps share the one transaction,
  // so a failure undoes every step of this call. The names are bound again between the script and
  // the record, for the one migration that changes how they are keyed.
  for (; ok && n <= migrations.size(); ++n)
    ok = db.Script(migrations[n - 1]) &&
         (n != StoreSchema::kNamesBySkeleton || BindRankedNames(db)) &&
         db.Run(StoreSchema::kRecordVersion, {static_cast<int64_t>(n)});
  if (ok && db.Commit()) return true;
  // The message is taken before the rollback. The loop has already stepped n past the failure: if
  // migration 4 fails, n is 5 on leaving, hence n - 1 in the text.
  std::string why = db.error();
  db.Rollback();
  Note(version < 0 ? why : "migration " + std::to_string(n - 1) + " failed: " + why);
  return false;
}

// Names that were bound by their text: those with a run on the board keep their keys, the first
// ranked of look-alikes keeps the name; a name no run of which was verified is free again.
bool SqlRunStore::BindRankedNames(SqlConnection& db) {
  std::vector<SqlRow> ranked;
  if (!db.Run(StoreSchema::kRankedNames, {}, &ranked)) return false;
  // Rows are bound in the order the query returns them, and that order decides which of several
  // look-alike names wins.
  for (const SqlRow& r : ranked)
    if (!db.Run(StoreSchema::kBindName, {NameSkeleton(r[0].Text()), r[0].Text(), r[1].Text(), r[2].Int()})) return false;
  // The old table goes last, once every ranked name has its new binding.
  return db.Script(StoreSchema::kDropNamesByText);
}

// The checks and the write they allow share one transaction, so the name and the standing
// submission cannot change between them.
Admitted SqlRunStore::Admit(const NewSubmission& s) {
  std::lock_guard lock(writer_.mutex);
  if (!writer_.db->Begin()) {
    Fail(*writer_.db);
    return {};
  }
  Admitted a = AdmitLocked(s);
  // Only a store failure rolls back. A taken name, too many names or a standing submission is a
  // proper answer; it has written nothing, and its transaction is simply committed.
  if (a.kind == Admission::Failed || !writer_.db->Commit()) {
    Fail(*writer_.db);
    return {};
  }
  return a;
}

std::optional<Admission> SqlRunStore::NameAdmission(SqlConnection& db, const std::string& player, const std::string& key,
                                                    std::string& spelling) {
  std::vector<SqlRow> owner, names;
  // The lookup goes by skeleton, not by spelling, so look-alike names count as one name with one
  // owner.
  if (!db.Run(StoreSchema::kNameOf, {NameSkeleton(player)}, &owner)) return std::nullopt;
  // A bound name is settled by its owner's key alone. The limit on names is not checked here, so a
  // player who holds the full number can still submit under each of them.
  if (!owner.empty()) {
    spelling = owner[0][0].Text();
    return owner[0][1].Text() == key ? Admission::Added : Admission::NameTaken;
  }
  spelling = player;
  if (!db.Run(StoreSchema::kNamesOfKey, {key}, &names) || names.empty()) return std::nullopt;
  // The count is of names already bound: a key with kNamesPerKey - 1 of them may take one more, a
  // key with kNamesPerKey may not.
  return names[0][0].Int() < kNamesPerKey ? Admission::Added : Admission::TooManyNames;
}

Admitted SqlRunStore::AdmitLocked(const NewSubmission& s) {
  SqlConnection& db = *writer_.db;
  Submission sub = s.submission;
  std::vector<SqlRow> standing, seq;
  // The spelling goes into sub.player, so the submission is stored under the name as it was first
  // bound, even if this one was typed differently. Nothing is bound yet: two keys may both have
  // runs queued under a free name, and Finish settles who gets it.
  std::optional<Admission> name = NameAdmission(db, s.submission.player, sub.publicKey, sub.player);
  if (!name) return {};
  if (*name != Admission::Added) return {*name, {}};
  if (!db.Run(StoreSchema::kFind, {sub.id}, &standing)) return {};
  // Only a run still to be played needs its bytes; one refused at the door keeps its hash alone.
  std::string replay = sub.status == "queued" ? EncodeBase64(s.replay) : "";
  // The order must match the placeholders of both kRequeue and kAdd. They share these nine values,
  // and kAdd takes the sequence number as a tenth.
  std::vector<SqlValue> values = {sub.id,     sub.player,  sub.publicKey, sub.status,       sub.reason,
                                  s.bytesHash, s.version,  std::move(replay), s.submittedAt};
  int64_t changed = 0;
  // The id is already in the store. A retry updates that row and draws no new sequence number;
  // otherwise the caller gets the earlier submission as it stands.
  if (!standing.empty()) {
    if (!MayTryAgain(standing[0], s)) return {Admission::Standing, FromRow(standing[0])};
    if (!db.Run(StoreSchema::kRequeue, values, nullptr, &changed)) return {};
    return {Admission::Added, sub};
  }
  // The number is drawn in the same transaction that adds the row using it.
  if (!db.Run(StoreSchema::kNextSeq, {}, &seq) || seq.empty()) return {};
  values.emplace_back(seq[0][0].Int());
  if (!db.Run(StoreSchema::kAdd, values, nullptr, &changed)) return {};
  return {Admission::Added, sub};
}

// No value means the store failed; a default Submission means the id is unknown. Callers must keep
// the two apart.
std::optional<Submission> SqlRunStore::Find(const std::string& id) {
  std::lock_guard lock(reader_.mutex);
  std::vector<SqlRow> rows;
  if (!reader_.db->Run(StoreSchema::kFind, {id}, &rows)) {
    Note(reader_.db->error());
    return std::nullopt;
  }
  return rows.empty() ? Submission{} : FromRow(rows[0]);
}

// A single statement picks the submission and leases it, so no transaction is opened here. True
// with no lease means there was nothing to claim.
Claimed SqlRunStore::Claim(const std::string& owner, int64_t now, int64_t leaseSeconds) {
  std::lock_guard lock(writer_.mutex);
  std::vector<SqlRow> rows;
  if (!writer_.db->Run(claimSql_, {owner, now, leaseSeconds}, &rows)) {
    Note(writer_.db->error());
    return {};
  }
  if (rows.empty()) return {true, std::nullopt};
  // Bytes that do not decode become an empty replay; the lease is still handed out, so the
  // submission is not left leased with nobody told.
  std::optional<std::string> replay = DecodeBase64(rows[0][3].Text());
  Lease lease{rows[0][0].Text(), rows[0][1].Text(), rows[0][2].Text(), replay.value_or(""), rows[0][4].Int(),
              rows[0][5].Int()};
  return {true, std::move(lease)};
}

// Binds a verified run's name to its key, unless it is another's (or the key holds its names):
// then why says so. spelling is the name as it was bound.
bool SqlRunStore::BindName(SqlConnection& db, const std::string& player, const std::string& key, int64_t seq,
                           std::string& spelling, std::string& why) {
  // False means the store failed and the caller must roll back. A refusal returns true with why
  // filled in, so the caller has to look at why before it treats the name as bound.
  std::optional<Admission> name = NameAdmission(db, player, key, spelling);
  if (!name) return false;
  if (*name == Admission::TooManyNames) {
    why = "this player has " + std::to_string(kNamesPerKey) + " names already";
    return true;
  }
  std::vector<SqlRow> owner;
  // Two servers may bind one name at once: the second's insert waits for the first, then does
  // nothing, and the owner read after it is the first's.
  if (*name == Admission::Added &&
      (!db.Run(StoreSchema::kBindName, {NameSkeleton(player), player, key, seq}) ||
       !db.Run(StoreSchema::kNameOf, {NameSkeleton(player)}, &owner) || owner.empty()))
    return false;
  // The owner was read back only if the name looked free or already ours. Another key here means
  // its binding came first, so the earlier Added turns into NameTaken.
  if (!owner.empty()) {
    spelling = owner[0][0].Text();
    if (owner[0][1].Text() != key) name = Admission::NameTaken;
  }
  if (*name == Admission::NameTaken) why = "the name \"" + player + "\" belongs to another player, whose run was verified first";
  return true;
}

FinishResult SqlRunStore::Finish(const std::string& owner, const Submission& v, const std::string& version) {
  std::lock_guard lock(writer_.mutex);
  SqlConnection& db = *writer_.db;
  int64_t changed = 0;
  std::vector<SqlRow> seq;
  // Only this copy is changed when the name is refused; v keeps the verifier's own result, and the
  // last line compares the two.
  Submission verdict = v;
  std::string player = v.player;
  // The comma runs Fail for its message and rollback, drops its false, and returns the result
  // after it.
  if (!db.Begin()) return Fail(db), FinishResult::Failed;
  if (v.status == "verified") {
    // Column 0 is the submission's sequence number and column 2 its public key. No row means the
    // submission is gone, which is reported like a lost lease.
    if (!db.Run(StoreSchema::kSeqOf, {v.id}, &seq)) return Fail(db), FinishResult::Failed;
    if (seq.empty()) return db.Rollback(), FinishResult::LeaseLost;
    std::string why;
    if (!BindName(db, v.player, seq[0][2].Text(), seq[0][0].Int(), player, why)) return Fail(db), FinishResult::Failed;
    // A refused name does not fail the call: the submission is finished as "name-taken" with the
    // reason, and no run is inserted below.
    if (!why.empty()) {
      verdict.status = "name-taken";
      verdict.reason = why;
    }
  }
  // The owner is passed so that only the holder of the lease can finish the submission. The name
  // was bound before this is known, so when no row changes, the rollback also takes that binding
  // back.
  if (!db.Run(StoreSchema::kFinish, {verdict.id, owner, verdict.status, verdict.score, verdict.diamonds, verdict.frames,
                                     int64_t{verdict.matchesRecording}, verdict.reason},
              nullptr, &changed))
    return Fail(db), FinishResult::Failed;
  if (changed == 0) {
    // Another verifier took the lease over (ours expired) and may have finished: its verdict stands.
    db.Rollback();
    return FinishResult::LeaseLost;
  }
  int inserted = 0;
  // The run keeps the sequence number of its submission, so the order in which verifiers finish
  // does not alter it. seq has a row here, since the status is still "verified" only if the block
  // above ran. A run already stored is no failure: the verdict is committed all the same.
  if (verdict.status == "verified" &&
      !InsertLocked({v.id, player, v.score, v.diamonds, v.frames, version, seq[0][1].Int(), v.board, v.measures},
                    seq[0][0].Int(), &inserted))
    return Fail(db), FinishResult::Failed;
  if (!db.Commit()) return Fail(db), FinishResult::Failed;
  // A verifier's "verified" that became "name-taken" above differs from v.status and gives
  // NameTaken; every other verdict is unchanged and gives Done.
  return verdict.status == v.status ? FinishResult::Done : FinishResult::NameTaken;
}

FinishResult SqlRunStore::GiveBack(const std::string& owner, const std::string& id) {
  std::lock_guard lock(writer_.mutex);
  int64_t changed = 0;
  // The owner is part of the statement, so a worker whose lease has passed to another changes
  // nothing and is told LeaseLost.
  if (!writer_.db->Run(StoreSchema::kGiveBack, {id, owner}, nullptr, &changed)) {
    Note(writer_.db->error());
    return FinishResult::Failed;
  }
  return changed == 0 ? FinishResult::LeaseLost : FinishResult::Done;
}

// There is no result to check: a failure shows only in error().
void SqlRunStore::Release(const std::string& owner) {
  std::lock_guard lock(writer_.mutex);
  if (!writer_.db->Run(StoreSchema::kRelease, {owner})) Note(writer_.db->error());
}

bool SqlRunStore::ReleaseEveryLease() {
  std::lock_guard lock(writer_.mutex);
  if (writer_.db->Run(StoreSchema::kReleaseAll, {})) return true;
  Note(writer_.db->error());
  return false;
}

std::optional<int64_t> SqlRunStore::Waiting() {
  std::lock_guard lock(reader_.mutex);
  std::vector<SqlRow> rows;
  if (!refused_.empty()) return std::nullopt;
  if (!reader_.db->Run(StoreSchema::kWaiting, {}, &rows) || rows.empty()) {
    Note(reader_.db->error());
    return std::nullopt;
  }
  return rows[0][0].Int();
}

// The caller opens and commits the transaction, so the run and the player's best entry appear
// together or not at all. No changed row means the run was already stored, and the best entry is
// then left alone.
bool SqlRunStore::InsertLocked(const VerifiedRun& run, int64_t seq, int* inserted) {
  SqlConnection& db = *writer_.db;
  int64_t changes = 0;
  if (!db.Run(StoreSchema::kInsertRun,
              {run.replayHash, run.player, run.score, run.diamonds, run.frames, run.version, run.submittedAt, seq,
               run.board, run.measures},
              nullptr, &changes))
    return false;
  *inserted = static_cast<int>(changes);
  // A run under review is ranked on its own board (a query over the runs), never on the main one.
  return changes == 0 || run.board != Boards::kMain ||
         db.Run(StoreSchema::kUpsertBest, {run.player, run.score, run.diamonds, run.replayHash, seq});
}

// A run that comes in here has no submission, so it draws its own sequence number. The name is not
// checked or bound, unlike in Finish.
InsertResult SqlRunStore::Insert(const VerifiedRun& run) {
  std::lock_guard lock(writer_.mutex);
  SqlConnection& db = *writer_.db;
  std::vector<SqlRow> seq;
  int inserted = 0;
  if (!db.Begin() || !db.Run(StoreSchema::kNextSeq, {}, &seq) || seq.empty() ||
      !InsertLocked(run, seq[0][0].Int(), &inserted) || !db.Commit()) {
    Fail(db);
    return InsertResult::Failed;
  }
  return inserted == 0 ? InsertResult::Duplicate : InsertResult::Stored;
}

std::optional<std::vector<BoardEntry>> SqlRunStore::Board(std::string_view sql, int count) {
  std::lock_guard lock(reader_.mutex);
  std::vector<SqlRow> rows;
  if (!reader_.db->Run(sql, {int64_t{count}}, &rows)) {
    Note(reader_.db->error());
    return std::nullopt;
  }
  // Positions come from the order of the rows: the first is pushed while the board is empty and
  // gets 1, the next gets 2. Two equal scores therefore still get different positions.
  std::vector<BoardEntry> board;
  for (SqlRow& r : rows)
    board.push_back({static_cast<int64_t>(board.size()) + 1, r[0].Text(), static_cast<int32_t>(r[1].Int()),
                     static_cast<uint32_t>(r[2].Int()), r[3].Text()});
  return board;
}

std::optional<std::vector<BoardEntry>> SqlRunStore::Top(int count) { return Board(StoreSchema::kTop, count); }

std::optional<std::vector<BoardEntry>> SqlRunStore::ReviewTop(int count) {
  return Board(StoreSchema::kReviewTop, count);
}

std::optional<BoardEntry> SqlRunStore::Rank(const std::string& player) {
  std::lock_guard lock(reader_.mutex);
  SqlConnection& db = *reader_.db;
  std::vector<SqlRow> best, ahead;
  if (!db.Run(StoreSchema::kBestOf, {player}, &best)) {
    Note(db.error());
    return std::nullopt;
  }
  // Rank 0 means the player has no entry, which is not a failure.
  if (best.empty()) return BoardEntry{0, player, 0, 0};
  // Counts the entries ahead, given the player's score (column 0) and sequence number (column 2):
  // with 4 ahead the rank is 5.
  if (!db.Run(StoreSchema::kAhead, {best[0][0].Int(), best[0][2].Int()}, &ahead) || ahead.empty()) {
    Note(db.error());
    return std::nullopt;
  }
  return BoardEntry{ahead[0][0].Int() + 1, player, static_cast<int32_t>(best[0][0].Int()),
                    static_cast<uint32_t>(best[0][1].Int())};
}

// The steady clock is not moved by changes to the system's time. The added 1 keeps the result from
// being 0, which since_ uses for "free"; it cancels out when HeldFor subtracts two readings.
int64_t SqlRunStore::TimedMutex::Now() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count() + 1;
}

bool SqlRunStore::CanWrite() {
  if (!refused_.empty()) return false;
  // Only tries the lock, so a caller asking about the store's health is not held up by the very
  // write that may be stuck.
  std::unique_lock lock(writer_.mutex, std::try_to_lock);
  if (!lock) {
    // A write is under way: a quick one is the store working, and the last probe's answer stands.
    int64_t held = writer_.mutex.HeldFor();
    // A write held for 200 ms returns the last answer; one held for 1500 ms is reported as stuck,
    // and that false stays the last answer until a later probe changes it.
    if (held < kStuckWriteMilliseconds) return couldWrite_;
    Note("a write has waited " + std::to_string(held) + " ms for the database (is it locked by another program?)");
    return couldWrite_ = false;
  }
  // The probe starts a write transaction and rolls it back at once, so it tests for the write lock
  // without changing data.
  bool ok = writer_.db->BeginNow() || Fail(*writer_.db);
  if (ok) writer_.db->Rollback();
  couldWrite_ = ok;
  return ok;
}

// No value means the store failed, while an empty string means no run has this id.
std::optional<std::string> SqlRunStore::BoardOf(const std::string& id) {
  std::lock_guard lock(reader_.mutex);
  std::vector<SqlRow> rows;
  if (!reader_.db->Run(StoreSchema::kBoardOf, {id}, &rows)) {
    Note(reader_.db->error());
    return std::nullopt;
  }
  return rows.empty() ? std::string() : rows[0][0].Text();
}

std::optional<StoredReplay> SqlRunStore::ReplayOf(const std::string& id) {
  std::lock_guard lock(reader_.mutex);
  std::vector<SqlRow> rows;
  if (!reader_.db->Run(StoreSchema::kReplayOf, {id}, &rows)) {
    Note(reader_.db->error());
    return std::nullopt;
  }
  if (rows.empty()) return StoredReplay{};
  // Stored text that does not decode gives empty bytes, with the second field still filled in.
  return StoredReplay{DecodeBase64(rows[0][0].Text()).value_or(""), rows[0][1].Text()};
}

std::optional<std::vector<ReviewedRun>> SqlRunStore::Reviewed(bool all) {
  std::lock_guard lock(reader_.mutex);
  std::vector<SqlRow> rows;
  if (!reader_.db->Run(StoreSchema::kReviewed, {int64_t{all}}, &rows)) {
    Note(reader_.db->error());
    return std::nullopt;
  }
  std::vector<ReviewedRun> runs;
  for (SqlRow& r : rows)
    runs.push_back({r[0].Text(), r[1].Text(), static_cast<int32_t>(r[2].Int()), r[3].Text(), r[4].Text()});
  return runs;
}

bool SqlRunStore::RebuildBestLocked(const std::string& player) {
  SqlConnection& db = *writer_.db;
  std::vector<SqlRow> best;
  // The entry is dropped before the best run is looked up, so a player with no run left on the
  // main board ends up with no entry at all.
  if (!db.Run(StoreSchema::kDropBest, {player}) || !db.Run(StoreSchema::kBestRunOf, {player}, &best)) return false;
  return best.empty() ||
         db.Run(StoreSchema::kUpsertBest, {player, best[0][0].Int(), best[0][1].Int(), best[0][2].Text(), best[0][3].Int()});
}

bool SqlRunStore::Decide(const std::string& id, const std::string& board, int64_t now) {
  std::lock_guard lock(writer_.mutex);
  SqlConnection& db = *writer_.db;
  std::vector<SqlRow> run;
  if (!db.Begin() || !db.Run(StoreSchema::kRunOf, {id}, &run)) return Fail(db);
  // The statement itself succeeded, so the database has no message to give; the store writes its
  // own after closing the transaction.
  if (run.empty()) {
    db.Rollback();
    Note("no verified run has the id " + id);
    return false;
  }
  // The board is set first because the rebuild picks from the runs as they then stand. The move,
  // the new best entry and the log of the decision are committed together, so no decision takes
  // effect unlogged.
  if (!db.Run(StoreSchema::kSetBoard, {id, board}) || !RebuildBestLocked(run[0][0].Text()) ||
      !db.Run(StoreSchema::kLogDecision, {now, id, board}) || !db.Commit())
    return Fail(db);
  return true;
}

}  // namespace sb::server
