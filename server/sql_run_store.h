#pragma once
// The store's logic, written once over SqlConnection: SQLite and PostgreSQL differ only in how
// they connect and in how a lease is taken. Writes and reads go through connections of their own,
// so a slow verification's write never makes a board read wait.
#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "server/run_store.h"
#include "server/sql_connection.h"

namespace sb::server {

class SqlRunStore : public RunStore {
 public:
  bool Migrate() override;
  int SchemaVersion() override;
  std::string error() const override;

  Admitted Admit(const NewSubmission& s) override;
  std::optional<Submission> Find(const std::string& id) override;
  Claimed Claim(const std::string& owner, int64_t now, int64_t leaseSeconds) override;
  FinishResult Finish(const std::string& owner, const Submission& verdict, const std::string& version) override;
  FinishResult GiveBack(const std::string& owner, const std::string& id) override;
  void Release(const std::string& owner) override;
  std::optional<int64_t> Waiting() override;
  bool CanWrite() override;

  InsertResult Insert(const VerifiedRun& run) override;
  std::optional<std::vector<BoardEntry>> Top(int count) override;
  std::optional<BoardEntry> Rank(const std::string& player) override;

  std::optional<std::vector<BoardEntry>> ReviewTop(int count) override;
  std::optional<std::string> BoardOf(const std::string& id) override;
  std::optional<StoredReplay> ReplayOf(const std::string& id) override;
  std::optional<std::vector<ReviewedRun>> Reviewed(bool all) override;
  bool Decide(const std::string& id, const std::string& board, int64_t now) override;

 protected:
  // claimSql: the statement that leases the oldest waiting submission.
  SqlRunStore(std::unique_ptr<SqlConnection> writer, std::unique_ptr<SqlConnection> reader, std::string claimSql);
  // Set when the store cannot be used at all (another server holds the SQLite file).
  void Refuse(std::string why);
  // Frees every lease on the queue. Only for a store that knows no other server is using it.
  bool ReleaseEveryLease();
  // Taken inside the migration's transaction where the database needs one to keep servers apart.
  void SetMigrationLock(std::string sql) { migrationLock_ = std::move(sql); }
  void Note(std::string why);

 private:
  // A mutex that knows since when it is held: a write that has held the writer this long is
  // waiting on something (another program's lock, a stuck disk), and the store says so.
  class TimedMutex {
   public:
    void lock() {
      mutex_.lock();
      since_ = Now();
    }
    bool try_lock() {
      if (!mutex_.try_lock()) return false;
      since_ = Now();
      return true;
    }
    void unlock() {
      since_ = 0;
      mutex_.unlock();
    }
    // Milliseconds; 0 while free.
    int64_t HeldFor() const {
      int64_t since = since_;
      return since == 0 ? 0 : Now() - since;
    }

   private:
    static int64_t Now();
    std::mutex mutex_;
    std::atomic<int64_t> since_{0};
  };
  struct Channel {
    std::unique_ptr<SqlConnection> db;
    TimedMutex mutex;
  };
  int SchemaVersionOn(SqlConnection& db);
  Admitted AdmitLocked(const NewSubmission& s);
  // Whether a run under player from key may be taken (Added), and the name's spelling as bound;
  // nothing when the store failed.
  std::optional<Admission> NameAdmission(SqlConnection& db, const std::string& player, const std::string& key,
                                         std::string& spelling);
  bool BindName(SqlConnection& db, const std::string& player, const std::string& key, int64_t seq,
                std::string& spelling, std::string& why);
  bool BindRankedNames(SqlConnection& db);
  bool InsertLocked(const VerifiedRun& run, int64_t seq, int* inserted);
  std::optional<std::vector<BoardEntry>> Board(std::string_view sql, int count);
  // The player's entry on the main board, from their best run still on it.
  bool RebuildBestLocked(const std::string& player);
  bool Fail(SqlConnection& db);

  Channel writer_, reader_;
  std::string claimSql_;
  std::string migrationLock_;
  std::string refused_;
  std::atomic<bool> couldWrite_{true};  // the last probe's answer
  mutable std::mutex errorMutex_;
  std::string error_;
};

}  // namespace sb::server
