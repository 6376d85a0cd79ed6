// PostgreSQL through libpq: each connection prepares a statement the first time it
// runs it; values go as parameters, never into the text.
#include <libpq-fe.h>

#include <string>
#include <unordered_set>

#include "scores/Database.h"

namespace scores {
namespace {

// Owns one libpq result, so it is cleared even when check() throws. Copying is off because two
// owners would clear the same result twice.
class PgResult {
 public:
  explicit PgResult(PGresult* r) : r_(r) {}
  PgResult(const PgResult&) = delete;
  PgResult& operator=(const PgResult&) = delete;
  ~PgResult() { PQclear(r_); }
  PGresult* get() const { return r_; }

 private:
  PGresult* r_;
};

class PostgresConnection : public Connection {
 public:
  explicit PostgresConnection(const std::string& url) {
    conn_ = PQconnectdb(url.c_str());
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
      // The message may quote the URL's host but never its password.
      std::string message = conn_ ? PQerrorMessage(conn_) : "out of memory";
      // The destructor does not run when a constructor throws, so the failed connection is
      // released here, after its message has been copied out.
      PQfinish(conn_);
      conn_ = nullptr;
      throw DatabaseError("postgresql: " + trim(message));
    }
    plain("SET client_min_messages = warning");
  }
  ~PostgresConnection() override { PQfinish(conn_); }

  Dialect dialect() const override { return Dialect::Postgres; }

  std::vector<Row> run(const Statement& statement, const std::vector<Value>& values) override {
    // A null postgresSql falls back to the shared text. An empty text means the statement has
    // nothing to do on this database: it yields no rows and is never sent.
    const char* sql = statement.postgresSql ? statement.postgresSql : statement.sql;
    if (!*sql) return {};
    // The name alone is the key, so two statements must not share one: the second would run the
    // first one's text. A name is recorded only after its prepare succeeded, so a failed one is
    // tried again. Prepared statements belong to the session and outlast a rollback, which keeps
    // this set right.
    if (!prepared_.count(statement.name)) {
      PgResult r(PQprepare(conn_, statement.name, sql, static_cast<int>(values.size()), nullptr));
      check(r.get(), statement.name);
      prepared_.insert(statement.name);
    }
    std::vector<std::string> texts;
    texts.reserve(values.size());
    for (const auto& v : values)
      texts.push_back(std::holds_alternative<std::int64_t>(v) ? std::to_string(std::get<std::int64_t>(v))
                                                               : std::get<std::string>(v));
    // The pointers are taken once texts is complete and stay valid only while it lives unchanged,
    // which covers the call below.
    std::vector<const char*> pointers;
    for (const auto& t : texts) pointers.push_back(t.c_str());
    PgResult r(PQexecPrepared(conn_, statement.name, static_cast<int>(pointers.size()), pointers.data(), nullptr,
                              nullptr, 0));
    check(r.get(), statement.name);
    std::vector<Row> rows;
    const int n = PQntuples(r.get());
    const int m = PQnfields(r.get());
    rows.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
      Row row;
      for (int c = 0; c < m; ++c) {
        // PQgetvalue gives an empty string for NULL, so the null test comes first to keep the two
        // apart.
        if (PQgetisnull(r.get(), i, c)) row.columns.emplace_back();
        else row.columns.emplace_back(std::string(PQgetvalue(r.get(), i, c), PQgetlength(r.get(), i, c)));
      }
      rows.push_back(std::move(row));
    }
    return rows;
  }

  // A read sees one snapshot, so a page's ranks and rows agree.
  void begin(bool write) override { plain(write ? "BEGIN" : "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"); }
  void commit() override { plain("COMMIT"); }
  void rollback() override { plain("ROLLBACK"); }
  bool healthy() const override { return conn_ && PQstatus(conn_) == CONNECTION_OK; }

 private:
  // libpq messages end in a newline and may span several; this makes them one line for the
  // exception text.
  static std::string trim(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    for (char& ch : text)
      if (ch == '\n') ch = ' ';
    return text;
  }
  void plain(const char* sql) {
    PgResult r(PQexec(conn_, sql));
    check(r.get(), sql);
  }
  // Throws unless the command succeeded, with or without rows. A null result counts as a fatal
  // error in libpq, so it throws as well. The message is read from the connection, so call this
  // before anything else uses it.
  void check(PGresult* r, const char* what) {
    const auto status = PQresultStatus(r);
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return;
    throw DatabaseError(std::string("postgresql: ") + what + ": " + trim(PQerrorMessage(conn_)));
  }

  PGconn* conn_ = nullptr;
  std::unordered_set<std::string> prepared_;
};

}  // namespace

// The URL is copied into the closure, which may outlive the argument. Each call opens a new
// connection or throws DatabaseError.
std::function<std::unique_ptr<Connection>()> postgresOpener(const std::string& url) {
  return [url] { return std::make_unique<PostgresConnection>(url); };
}

}  // namespace scores
