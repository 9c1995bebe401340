#pragma once
// One connection to a database, as the store's logic needs it: statements with bound values,
// transactions, and the database's own message when something fails. SQLite and PostgreSQL each
// implement it; everything above is written once.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sb::server {

// A bound value or a returned field: text or an integer. PostgreSQL returns every field as text,
// SQLite integers as integers; Int() and Text() read either.
struct SqlValue {
  bool isText = false;
  std::string text;
  int64_t number = 0;
  SqlValue(std::string t) : isText(true), text(std::move(t)) {}
  SqlValue(const char* t) : isText(true), text(t) {}
  SqlValue(int64_t n) : number(n) {}
  SqlValue(int32_t n) : number(n) {}
  SqlValue(uint32_t n) : number(n) {}
  int64_t Int() const;
  std::string Text() const { return isText ? text : std::to_string(number); }
};
using SqlRow = std::vector<SqlValue>;

class SqlConnection {
 public:
  virtual ~SqlConnection() = default;
  // One statement with $1.. placeholders; the rows it returns go to rows, the count of rows it
  // changed to changes (when given).
  virtual bool Run(std::string_view sql, const std::vector<SqlValue>& values, std::vector<SqlRow>* rows = nullptr,
                   int64_t* changes = nullptr) = 0;
  // Several statements, no values (migrations).
  virtual bool Script(std::string_view sql) = 0;
  // A write transaction: SQLite takes its write lock at once, so two writers never deadlock.
  virtual bool Begin() = 0;
  // The same, only if it can start at once: whether the database takes writes now.
  virtual bool BeginNow() { return Begin(); }
  virtual bool Commit() = 0;
  // Keeps error() as it was: the failure that led here is the one worth reporting.
  virtual void Rollback() = 0;
  virtual std::string error() const = 0;
};

}  // namespace sb::server
