#pragma once
// The default store: one SQLite file, nothing to install. One connection behind a lock; reads are
// single indexed lookups, so the lock is held for microseconds.
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "server/run_store.h"

struct sqlite3;

namespace sb::server {

class SqliteRunStore : public RunStore {
 public:
  explicit SqliteRunStore(const std::filesystem::path& file);
  ~SqliteRunStore() override;
  SqliteRunStore(const SqliteRunStore&) = delete;

  bool Migrate() override;
  InsertResult Insert(const VerifiedRun& run) override;
  std::optional<std::vector<BoardEntry>> Top(int count) override;
  std::optional<BoardEntry> Rank(const std::string& player) override;
  int SchemaVersion() override;
  std::string error() const override;

  // A bound value: text or an integer.
  struct Value {
    bool isText = false;
    std::string text;
    int64_t number = 0;
    Value(std::string t) : isText(true), text(std::move(t)) {}
    Value(const char* t) : isText(true), text(t) {}
    Value(int64_t n) : number(n) {}
  };

 private:
  using Row = std::vector<Value>;
  // Runs one statement with bound values; the rows it returns go to rows (when given).
  bool Run(std::string_view sql, const std::vector<Value>& values, std::vector<Row>* rows = nullptr,
           int* changes = nullptr);
  bool Exec(std::string_view script);
  int SchemaVersionLocked();
  bool Fail(std::string what);

  sqlite3* db_ = nullptr;
  mutable std::mutex mutex_;
  std::string error_;
};

}  // namespace sb::server
