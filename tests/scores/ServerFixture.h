#pragma once
// A server in this process on a free loopback port, over SQLite in a temporary folder
// or over a fresh database of the tests' PostgreSQL cluster, with the scripted
// verifier, its log captured, and a client to speak to it.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "scores/FakeVerifier.h"
#include "scores/PostgresCluster.h"
#include "scores/Server.h"

namespace scores::test {

using nlohmann::json;

enum class Backend { Sqlite, Postgres };

inline std::string backendName(const testing::TestParamInfo<Backend>& info) {
  return info.param == Backend::Sqlite ? "Sqlite" : "Postgres";
}

// A folder removed with everything in it when the test ends.
class TempDir {
 public:
  TempDir() {
    char pattern[] = "/tmp/tintara-scores-XXXXXX";
    if (!::mkdtemp(pattern)) throw std::runtime_error("no temporary folder");
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// A thread-safe stream for the server's log (a put may overflow inside itself).
class LogCapture : public std::stringbuf {
 public:
  std::string text() {
    std::lock_guard lock(mutex_);
    return str();
  }

 protected:
  int sync() override { return 0; }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    std::lock_guard lock(mutex_);
    return std::stringbuf::xsputn(s, n);
  }
  int_type overflow(int_type ch) override {
    std::lock_guard lock(mutex_);
    return std::stringbuf::overflow(ch);
  }

 private:
  std::recursive_mutex mutex_;
};

struct Player {
  std::string id, key;
  httplib::Headers auth() const { return {{"Authorization", "Bearer " + key}}; }
};

class ServerTest : public testing::TestWithParam<Backend> {
 protected:
  void SetUp() override {
    config.port = 0;
    config.clock = [this] { return now; };
    // Open buckets unless a test closes them.
    config.addressRate = 0;
    config.playerRate = 0;
  }
  void TearDown() override { stopServer(); }

  // The database URL or folder of this test's store.
  std::function<std::unique_ptr<Connection>()> opener() {
    if (GetParam() == Backend::Sqlite) return sqliteOpener(dir.path());
    if (pgUrl.empty()) pgUrl = PostgresCluster::shared().freshDatabase();
    return postgresOpener(pgUrl);
  }

  // With the scripted verifier unless another is given.
  void startServer(std::shared_ptr<Verifier> with = nullptr) {
    db = std::make_unique<Database>(opener());
    server = std::make_unique<ScoresServer>(config, *db, with ? with : verifier, logStream);
    port = server->bind();
    ASSERT_GT(port, 0) << server->startError();
    thread = std::thread([this] { server->run(); });
    client = std::make_unique<httplib::Client>("127.0.0.1", port);
    client->set_read_timeout(std::chrono::seconds(30));
    for (int i = 0; i < 500; ++i) {
      if (auto r = client->Get("/v1/health"); r && r->status == 200) return;
      std::this_thread::yield();
    }
    FAIL() << "the server did not answer";
  }

  void stopServer() {
    if (!server) return;
    server->stop();
    if (thread.joinable()) thread.join();
    client.reset();
    server.reset();
    db.reset();
  }

  Player registerPlayer() {
    auto r = client->Post("/v1/players", "", "application/json");
    if (!r || r->status != 201) {
      ADD_FAILURE() << "registering failed";
      return {};
    }
    auto body = nlohmann::json::parse(r->body);
    return {body["id"], body["key"]};
  }

  httplib::Result submit(const Player& p, const std::string& file) {
    return client->Post("/v1/scores", p.auth(), file, "application/json");
  }

  nlohmann::json getJson(const Player& p, const std::string& path, int expectStatus = 200) {
    auto r = client->Get(path, p.auth());
    if (!r) {
      ADD_FAILURE() << path << ": no answer, " << httplib::to_string(r.error());
      return nullptr;
    }
    EXPECT_EQ(r->status, expectStatus) << path << ": " << r->body;
    return nlohmann::json::parse(r->body, nullptr, false);
  }

  // Every entry of a mode's board as [rank, name, score].
  nlohmann::json board(const Player& p, const std::string& mode, const std::string& query = "?limit=100") {
    nlohmann::json rows = nlohmann::json::array();
    const json page = getJson(p, "/v1/leaderboards/" + mode + query);
    for (const auto& e : page["entries"])
      rows.push_back({e["rank"], e["name"], e["score"]});
    return rows;
  }

  std::chrono::steady_clock::time_point now = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
  ServerConfig config;
  std::shared_ptr<FakeVerifier> verifier = std::make_shared<FakeVerifier>();
  TempDir dir;
  std::string pgUrl;
  LogCapture logBuffer;
  std::ostream logStream{&logBuffer};
  std::unique_ptr<Database> db;
  std::unique_ptr<ScoresServer> server;
  std::thread thread;
  std::unique_ptr<httplib::Client> client;
  int port = 0;
};

}  // namespace scores::test
