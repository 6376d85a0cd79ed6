// SQLite: one file in the data folder, write-ahead log, every commit synced, so an
// acknowledged record survives the process being killed and the machine losing power.
#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <unordered_map>

#include "scores/Database.h"

namespace scores {
namespace {

// Writers of this process queue here rather than spin on SQLite's busy handler;
// other processes on the same file still meet the busy timeout.
std::mutex& writeLockOf(const std::string& path) {
  // Guards the map, as connections may be opened from several threads at once.
  static std::mutex guard;
  // Keyed by the path's text. The mutexes are held by pointer and no entry is erased, so a
  // returned reference stays valid when the map grows.
  static std::unordered_map<std::string, std::unique_ptr<std::mutex>> locks;
  std::lock_guard lock(guard);
  auto& slot = locks[path];
  if (!slot) slot = std::make_unique<std::mutex>();
  return *slot;
}

// $1, $2 ... as SQLite's numbered ?1, ?2 ...
std::string sqliteText(const char* sql) {
  // Every dollar sign is replaced, so a statement for SQLite must not hold one inside a literal.
  std::string text(sql);
  for (char& ch : text)
    if (ch == '$') ch = '?';
  return text;
}

// One connection with its cache of prepared statements and, during a write transaction, the
// process's write lock for the file. It is opened with NOMUTEX, so SQLite does not guard it and
// two threads must not use it at once.
class SqliteConnection : public Connection {
 public:
  explicit SqliteConnection(const std::string& path) : writeLock_(writeLockOf(path)) {
    int rc = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    if (rc != SQLITE_OK) {
      // A failed open usually still yields a handle, which holds the message and has to be closed
      // here, since the destructor does not run when the constructor throws. Without a handle the
      // message comes from the code alone.
      std::string message = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
      sqlite3_close(db_);
      db_ = nullptr;
      throw DatabaseError("sqlite: " + path + ": " + message);
    }
    sqlite3_busy_timeout(db_, 10000);
    plain("PRAGMA journal_mode=WAL");
    plain("PRAGMA synchronous=FULL");
    // SQLite keeps this setting per connection, so each one has to turn it on.
    plain("PRAGMA foreign_keys=ON");
  }
  ~SqliteConnection() override {
    // Finalized first, because sqlite3_close refuses a connection that still has statements.
    for (auto& [name, statement] : prepared_) sqlite3_finalize(statement);
    sqlite3_close(db_);
  }

  Dialect dialect() const override { return Dialect::Sqlite; }

  std::vector<Row> run(const Statement& statement, const std::vector<Value>& values) override {
    const char* sql = statement.sqliteSql ? statement.sqliteSql : statement.sql;
    // An empty text marks a statement with nothing to do on SQLite; it gives no rows.
    if (!*sql) return {};
    sqlite3_stmt* s = prepare(statement.name, sql);
    // An exception may have cut the last run short, and SQLite refuses to bind to a statement
    // still in progress, so the reset comes before the bindings.
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    for (std::size_t i = 0; i < values.size(); ++i) {
      const int index = static_cast<int>(i + 1);
      // Parameters count from 1, so values[0] fills ?1. SQLITE_TRANSIENT makes SQLite copy the
      // text, so the statement never points into the caller's values.
      int rc = std::holds_alternative<std::int64_t>(values[i])
                   ? sqlite3_bind_int64(s, index, std::get<std::int64_t>(values[i]))
                   : sqlite3_bind_text(s, index, std::get<std::string>(values[i]).data(),
                                       static_cast<int>(std::get<std::string>(values[i]).size()), SQLITE_TRANSIENT);
      if (rc != SQLITE_OK) fail(statement.name);
    }
    std::vector<Row> rows;
    for (;;) {
      int rc = sqlite3_step(s);
      if (rc == SQLITE_DONE) break;
      if (rc != SQLITE_ROW) {
        sqlite3_reset(s);
        fail(statement.name);
      }
      Row row;
      const int n = sqlite3_column_count(s);
      for (int c = 0; c < n; ++c) {
        if (sqlite3_column_type(s, c) == SQLITE_NULL) {
          row.columns.emplace_back();
        } else {
          // Integers are read as text too. The length is asked for after the text, since that call
          // may convert the value.
          const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, c));
          row.columns.emplace_back(std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(s, c))));
        }
      }
      rows.push_back(std::move(row));
    }
    sqlite3_reset(s);
    return rows;
  }

  // A writer takes the process's lock first and then, with BEGIN IMMEDIATE, SQLite's own write
  // lock, so a transaction that reads before it writes cannot fail later while upgrading. The
  // process's lock stays held until commit or rollback, unless BEGIN itself throws.
  void begin(bool write) override {
    if (write) writeHeld_ = std::unique_lock(writeLock_);
    try {
      plain(write ? "BEGIN IMMEDIATE" : "BEGIN");
    } catch (...) {
      if (writeHeld_.owns_lock()) writeHeld_.unlock();
      throw;
    }
  }
  // If COMMIT throws, the write lock stays held, and a rollback has to follow to release it.
  void commit() override {
    plain("COMMIT");
    release();
  }
  void rollback() override {
    try {
      plain("ROLLBACK");
    } catch (...) {
      // The transaction's state is now unknown, so healthy() reports false from here on; the lock
      // is still released so that other writers can go on.
      broken_ = true;
      release();
      throw;
    }
    release();
  }
  bool healthy() const override { return !broken_; }

 private:
  void release() {
    if (writeHeld_.owns_lock()) writeHeld_.unlock();
  }
  void plain(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
      std::string message = error ? error : "failed";
      sqlite3_free(error);
      throw DatabaseError(std::string("sqlite: ") + sql + ": " + message);
    }
  }
  // Statements are prepared once per connection and found again by name, not by text, so two
  // different statements must not share a name.
  sqlite3_stmt* prepare(const char* name, const char* sql) {
    auto it = prepared_.find(name);
    if (it != prepared_.end()) return it->second;
    std::string text = sqliteText(sql);
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v3(db_, text.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK) fail(name);
    prepared_.emplace(name, s);
    return s;
  }
  [[noreturn]] void fail(const char* name) {
    throw DatabaseError(std::string("sqlite: ") + name + ": " + sqlite3_errmsg(db_));
  }

  sqlite3* db_ = nullptr;
  std::unordered_map<std::string, sqlite3_stmt*> prepared_;
  std::mutex& writeLock_;
  // Owns writeLock_ only during a write transaction; reads leave it empty.
  std::unique_lock<std::mutex> writeHeld_;
  bool broken_ = false;
};

}  // namespace

// Makes the folder at once, while the file is opened at each call of the returned function, which
// keeps its own copy of the path.
std::function<std::unique_ptr<Connection>()> sqliteOpener(const std::string& folder) {
  std::filesystem::create_directories(folder);
  std::string path = (std::filesystem::path(folder) / "scores.db").string();
  return [path] { return std::make_unique<SqliteConnection>(path); };
}

}  // namespace scores
