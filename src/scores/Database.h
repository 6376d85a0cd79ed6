#pragma once
// The store's view of a SQL database: prepared statements with bound values, over
// SQLite or PostgreSQL, and a pool of connections shared by the request threads.
// Statements are written once, with $1, $2 ... for their values; every value is bound,
// never spliced into the text.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace scores {

struct DatabaseError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A named statement: `sql` for both databases unless a database has its own form;
// an empty form means "nothing to run" there.
struct Statement {
  const char* name;
  const char* sql;
  const char* sqliteSql = nullptr;
  const char* postgresSql = nullptr;
};

using Value = std::variant<std::int64_t, std::string>;

struct Row {
  std::vector<std::optional<std::string>> columns;
  std::int64_t integer(std::size_t i) const;
  std::string text(std::size_t i) const;
};

enum class Dialect { Sqlite, Postgres };

class Connection {
 public:
  virtual ~Connection() = default;
  virtual Dialect dialect() const = 0;
  virtual std::vector<Row> run(const Statement& statement, const std::vector<Value>& values = {}) = 0;
  // A write transaction holds the database's write lock from its start (SQLite) so that
  // writers queue instead of failing half-way.
  virtual void begin(bool write) = 0;
  virtual void commit() = 0;
  virtual void rollback() = 0;
  // False once the link to the database is lost; the pool then drops the connection.
  virtual bool healthy() const = 0;
};

// SQLite in DIR/scores.db (WAL, every commit synced).
std::function<std::unique_ptr<Connection>()> sqliteOpener(const std::string& folder);
// PostgreSQL at a connection URL (postgresql://...).
std::function<std::unique_ptr<Connection>()> postgresOpener(const std::string& url);

class Database {
 public:
  explicit Database(std::function<std::unique_ptr<Connection>()> open) : open_(std::move(open)) {}

  // A connection for one request; back to the pool when the lease ends.
  class Lease {
   public:
    Lease(Database& db, std::unique_ptr<Connection> c) : db_(&db), c_(std::move(c)) {}
    Lease(Lease&& other) noexcept = default;
    Lease& operator=(Lease&&) = delete;
    ~Lease();
    Connection& operator*() const { return *c_; }
    Connection* operator->() const { return c_.get(); }

   private:
    Database* db_;
    std::unique_ptr<Connection> c_;
  };
  Lease lease();

  // Runs `work` in one transaction, committed when it returns, rolled back when it throws.
  template <typename F>
  auto transaction(bool write, F&& work) {
    Lease c = lease();
    c->begin(write);
    try {
      if constexpr (std::is_void_v<decltype(work(*c))>) {
        work(*c);
        c->commit();
      } else {
        auto result = work(*c);
        c->commit();
        return result;
      }
    } catch (...) {
      try {
        c->rollback();
      } catch (...) {
      }
      throw;
    }
  }

 private:
  std::function<std::unique_ptr<Connection>()> open_;
  std::mutex mutex_;
  std::vector<std::unique_ptr<Connection>> idle_;
};

}  // namespace scores
