/*
 * Runs SQL over a single libpq connection, opened in the constructor and reopened when needed. Run
 * and Script first ask Connected, which replaces a broken connection unless a transaction is open.
 * Begin, Commit and Rollback keep the flag that decides this. Failures come back as false, with
 * the reason left in error_ as one line.
 */
#include "server/postgres_connection.h"

#include <libpq-fe.h>

#include <memory>

namespace sb::server {

namespace {

std::string OneLine(const char* message) {
  std::string text = message ? message : "";
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  for (char& c : text)
    if (c == '\n') c = ' ';
  return text;
}

using Result = std::unique_ptr<PGresult, decltype(&PQclear)>;

}  // namespace

bool ConninfoHoldsPassword(const std::string& conninfo) {
  std::unique_ptr<PQconninfoOption, decltype(&PQconninfoFree)> options(PQconninfoParse(conninfo.c_str(), nullptr),
                                                                        &PQconninfoFree);
  // The option array ends at a null keyword. A string libpq cannot parse gives a null array and so
  // false; an empty password counts as none.
  for (PQconninfoOption* o = options.get(); o && o->keyword; ++o)
    if (std::string_view(o->keyword) == "password" && o->val && *o->val) return true;
  return false;
}

PostgresConnection::PostgresConnection(std::string conninfo, std::string password)
    : conninfo_(std::move(conninfo)), password_(std::move(password)) {
  // The result is not checked: after a failure the object stays usable, and the next statement
  // tries again.
  Connected();
}

PostgresConnection::~PostgresConnection() {
  if (conn_) PQfinish(conn_);
}

bool PostgresConnection::Connected() {
  // This is the state libpq last saw. A connection that has died since is noticed by the statement
  // that fails on it, which is not retried; a later one reconnects.
  if (conn_ && PQstatus(conn_) == CONNECTION_OK) return true;
  // Inside a transaction a new connection would silently drop what came before.
  if (inTransaction_) {
    error_ = "the connection to PostgreSQL was lost";
    return false;
  }
  if (conn_) PQfinish(conn_);
  // The string is expanded where it stands (dbname with expand_dbname), so the password after it wins.
  const char* keywords[] = {"dbname", password_.empty() ? nullptr : "password", nullptr};
  // With no separate password the second keyword is null, which ends the list, so the empty value
  // beside it is not read.
  const char* values[] = {conninfo_.c_str(), password_.c_str(), nullptr};
  conn_ = PQconnectdbParams(keywords, values, 1);
  if (PQstatus(conn_) == CONNECTION_OK) return true;
  error_ = "cannot connect to PostgreSQL: " + OneLine(PQerrorMessage(conn_));
  return false;
}

bool PostgresConnection::Run(std::string_view sql, const std::vector<SqlValue>& values, std::vector<SqlRow>* rows,
                             int64_t* changes) {
  if (!Connected()) return false;
  std::vector<std::string> texts;
  texts.reserve(values.size());
  for (const SqlValue& v : values) texts.push_back(v.Text());
  std::vector<const char*> params;
  // Pointers are taken only once texts is complete, since they must stay valid until PQexecParams
  // returns.
  for (const std::string& t : texts) params.push_back(t.c_str());
  std::string text(sql);
  Result r(PQexecParams(conn_, text.c_str(), static_cast<int>(params.size()), nullptr, params.data(), nullptr,
                        nullptr, 0),
           &PQclear);
  ExecStatusType status = PQresultStatus(r.get());
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
    error_ = OneLine(r ? PQresultErrorMessage(r.get()) : PQerrorMessage(conn_));
    return false;
  }
  if (changes) {
    // This text is empty for statements that report no row count, which gives 0.
    const char* tuples = PQcmdTuples(r.get());
    *changes = tuples && *tuples ? std::stoll(tuples) : 0;
  }
  // Rows are appended, so whatever the caller's vector already held stays. A NULL column arrives
  // as an empty string.
  if (rows) {
    for (int i = 0; i < PQntuples(r.get()); ++i) {
      SqlRow row;
      for (int c = 0; c < PQnfields(r.get()); ++c)
        row.emplace_back(std::string(PQgetvalue(r.get(), i, c), static_cast<size_t>(PQgetlength(r.get(), i, c))));
      rows->push_back(std::move(row));
    }
  }
  return true;
}

bool PostgresConnection::Script(std::string_view sql) {
  if (!Connected()) return false;
  std::string text(sql);
  // Unlike PQexecParams, PQexec accepts several statements in one string.
  Result r(PQexec(conn_, text.c_str()), &PQclear);
  ExecStatusType status = PQresultStatus(r.get());
  if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return true;
  error_ = OneLine(r ? PQresultErrorMessage(r.get()) : PQerrorMessage(conn_));
  return false;
}

bool PostgresConnection::Begin() {
  if (!Script("BEGIN")) return false;
  // Set only after BEGIN succeeds, so BEGIN itself may still reconnect.
  inTransaction_ = true;
  return true;
}

bool PostgresConnection::Commit() {
  // The flag is still set here, so a lost connection fails instead of sending COMMIT on a new one.
  // It is cleared either way, which lets later statements reconnect.
  bool ok = Script("COMMIT");
  inTransaction_ = false;
  return ok;
}

void PostgresConnection::Rollback() {
  if (!inTransaction_) return;
  inTransaction_ = false;
  // On a lost connection there is nothing to send: the server drops the open transaction with its
  // session.
  if (conn_ && PQstatus(conn_) == CONNECTION_OK) {
    Result r(PQexec(conn_, "ROLLBACK"), &PQclear);
  }
}

}  // namespace sb::server
