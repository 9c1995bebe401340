#pragma once
// SqlConnection over libpq: values are sent apart from the statement text, and a lost connection
// is made again on the next statement outside a transaction, so a database restart costs
// requests, not the server.
#include <string>

#include "server/sql_connection.h"

struct pg_conn;

namespace sb::server {

// Whether a libpq connection string (key=value or a URI) names a password.
bool ConninfoHoldsPassword(const std::string& conninfo);

class PostgresConnection : public SqlConnection {
 public:
  // password: one kept apart from the connection string (empty: libpq's own sources, PGPASSWORD
  // and PGPASSFILE included); it wins over one the string names.
  explicit PostgresConnection(std::string conninfo, std::string password = "");
  ~PostgresConnection() override;
  PostgresConnection(const PostgresConnection&) = delete;

  bool Run(std::string_view sql, const std::vector<SqlValue>& values, std::vector<SqlRow>* rows = nullptr,
           int64_t* changes = nullptr) override;
  bool Script(std::string_view sql) override;
  bool Begin() override;
  bool Commit() override;
  void Rollback() override;
  std::string error() const override { return error_; }

 private:
  bool Connected();

  std::string conninfo_, password_;
  pg_conn* conn_ = nullptr;
  bool inTransaction_ = false;
  std::string error_;
};

}  // namespace sb::server
