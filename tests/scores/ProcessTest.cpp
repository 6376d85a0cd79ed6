// tintara-scores as a process: killed mid-flight, and two of them over one database.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <fstream>
#include <mutex>
#include <regex>
#include <set>
#include <thread>

#include "scores/ServerFixture.h"

namespace scores::test {
namespace {

// One tintara-scores-fake process on a port of its own choosing.
class ServerProcess {
 public:
  // Port 0 lets the system pick a free port, which waitReady then reads from the log. Both rates
  // are 0, so the many requests sent from one address are not throttled.
  ServerProcess(const std::vector<std::string>& store, const std::string& logFile) : log_(logFile) {
    std::vector<std::string> argv = {TINTARA_SCORES_FAKE, "--listen", "127.0.0.1:0", "--address-rate", "0",
                                     "--player-rate", "0"};
    argv.insert(argv.end(), store.begin(), store.end());
    // Emptied before the child starts, so waitReady cannot match a listening line left by an
    // earlier process.
    std::ofstream(log_, std::ios::trunc).flush();
    pid_ = spawnProcess(argv, log_);
  }
  ~ServerProcess() { kill(); }

  // The port once the server listens, 0 when it did not come up.
  int waitReady() {
    const std::regex listening("listening on 127\\.0\\.0\\.1:([0-9]+)");
    // Up to 3000 looks, 10 ms apart, give the child about 30 seconds; a spawn that failed leaves
    // pid_ at or below 0 and ends the wait at once.
    for (int i = 0; i < 3000 && pid_ > 0; ++i) {
      std::ifstream in(log_);
      std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      std::smatch m;
      if (std::regex_search(text, m, listening)) return port_ = std::stoi(m[1]);
      // Waiting for the child to start, not timing anything.
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return 0;
  }
  // The destructor comes through here too, so a server killed during a test passes twice, the
  // second time with pid_ at -1.
  void kill() {
    killProcess(pid_);
    pid_ = -1;
  }
  int port() const { return port_; }

 private:
  std::string log_;
  pid_t pid_ = -1;
  int port_ = 0;
};

class ProcessTest : public testing::TestWithParam<Backend> {
 protected:
  // Gives the same store on every call within a test, which lets a second server open what the
  // first one wrote. The PostgreSQL database is created on the first call and its URL kept.
  std::vector<std::string> store() {
    if (GetParam() == Backend::Sqlite) return {"--data", dir.path() + "/data"};
    if (url.empty()) url = PostgresCluster::shared().freshDatabase();
    return {"--database", url};
  }
  std::string logFile(const std::string& name) { return dir.path() + "/" + name + ".log"; }

  // A failed registration gives a Player with an empty key, which the caller can test for.
  static Player registerAt(int port) {
    httplib::Client c("127.0.0.1", port);
    auto r = c.Post("/v1/players", "", "application/json");
    if (!r || r->status != 201) return {};
    auto body = nlohmann::json::parse(r->body);
    return {body["id"], body["key"]};
  }

  TempDir dir;
  std::string url;
};

TEST_P(ProcessTest, AKilledServerLosesNoAcknowledgedRecord) {
  // Game i can be rebuilt from its number alone: player i % 40, seed 1000 + i, 1 + i % 97 shots.
  // The seeds differ, so no two games are the same, and the check after the restart can send each
  // one again.
  constexpr int kGames = 1000, kPlayers = 40, kClients = 32, kKillAfter = 300;
  auto server = std::make_unique<ServerProcess>(store(), logFile("first"));
  const int port = server->waitReady();
  ASSERT_GT(port, 0);
  std::vector<Player> players;
  for (int i = 0; i < kPlayers; ++i) players.push_back(registerAt(port));
  ASSERT_FALSE(players.back().key.empty());

  std::mutex mutex;
  std::vector<int> acknowledged;
  std::atomic<int> next{0};
  std::atomic<bool> killed{false};
  std::vector<std::thread> clients;
  for (int t = 0; t < kClients; ++t)
    clients.emplace_back([&] {
      httplib::Client c("127.0.0.1", port);
      c.set_read_timeout(std::chrono::seconds(30));
      // The shared counter hands each game number to one client only.
      for (int i = next++; i < kGames; i = next++) {
        auto r = c.Post("/v1/scores", players[i % kPlayers].auth(), botReplay("classic", 1000 + i, 1 + i % 97),
                        "application/json");
        // A request cut off by the kill may or may not have been stored. No promise was made for
        // it, so it is not recorded.
        if (!r || (r->status != 201 && r->status != 200)) continue;
        std::lock_guard lock(mutex);
        acknowledged.push_back(i);
        // The size is read under the lock, so exactly one client sees it reach 300 and kills the
        // server while others are still sending.
        if (acknowledged.size() == kKillAfter && !killed.exchange(true)) server->kill();
      }
    });
  for (auto& t : clients) t.join();
  ASSERT_TRUE(killed) << "the kill came after every submission";
  // Clients that already held an answer when the kill came still add theirs, so the count may pass
  // 300.
  ASSERT_GE(acknowledged.size(), static_cast<std::size_t>(kKillAfter));

  // Every game the first server acknowledged is in the store the second one opens.
  ServerProcess second(store(), logFile("second"));
  const int port2 = second.waitReady();
  ASSERT_GT(port2, 0);
  httplib::Client c("127.0.0.1", port2);
  int missing = 0;
  for (int i : acknowledged) {
    auto r = c.Post("/v1/scores", players[i % kPlayers].auth(), botReplay("classic", 1000 + i, 1 + i % 97),
                    "application/json");
    ASSERT_TRUE(r);
    // 200 means the store already knew the game; 201 would mean it was accepted as new, so the
    // acknowledged record had been lost.
    if (r->status != 200) ++missing;
  }
  EXPECT_EQ(missing, 0) << "of " << acknowledged.size() << " acknowledged";
}

// SQLite is one machine's file; servers of several machines share PostgreSQL.
class TwoServers : public ProcessTest {};

TEST_P(TwoServers, OverOneDatabaseGiveTheSameBoards) {
  // Both processes start before either is waited for, so they may open the empty database at the
  // same time.
  ServerProcess a(store(), logFile("a")), b(store(), logFile("b"));
  const int portA = a.waitReady(), portB = b.waitReady();
  ASSERT_GT(portA, 0);
  ASSERT_GT(portB, 0);
  httplib::Client ca("127.0.0.1", portA), cb("127.0.0.1", portB);
  std::vector<Player> players;
  // Odd players register through A and even ones through B, yet each must be accepted by both.
  for (int i = 0; i < 10; ++i) players.push_back(registerAt(i % 2 ? portA : portB));
  // Each player's games go through both servers, the same game once through each.
  for (int i = 0; i < 10; ++i) {
    const auto& p = players[i];
    // Player i scores 30 + 10i through A and 130 - 10i through B. Players 1 and 9 both end at 120,
    // as other pairs tie too, so equal boards also need ties in the same order.
    ASSERT_EQ(ca.Post("/v1/scores", p.auth(), botReplay("super", 10 * i, 3 + i), "application/json")->status, 201);
    ASSERT_EQ(cb.Post("/v1/scores", p.auth(), botReplay("super", 10 * i + 1, 13 - i), "application/json")->status, 201);
    // A's game sent again through B must count as known, which B can only learn from the shared
    // database.
    ASSERT_EQ(cb.Post("/v1/scores", p.auth(), botReplay("super", 10 * i, 3 + i), "application/json")->status, 200);
  }
  ASSERT_EQ(ca.Put("/v1/players/" + players[3].id + "/name", players[3].auth(), R"({"name": "Dee"})",
                   "application/json")
                ->status,
            200);
  // The whole board, then a window of five around the player just renamed through A.
  for (const std::string& query : {std::string("?limit=100"), "?around=" + players[3].id + "&limit=5"}) {
    auto fromA = ca.Get("/v1/leaderboards/super" + query, players[0].auth());
    auto fromB = cb.Get("/v1/leaderboards/super" + query, players[0].auth());
    ASSERT_EQ(fromA->status, 200);
    EXPECT_EQ(fromA->body, fromB->body) << query;
  }
  auto board = nlohmann::json::parse(cb.Get("/v1/leaderboards/super?limit=100", players[0].auth())->body);
  EXPECT_EQ(board["entries"].size(), 10u);
  EXPECT_EQ(board["entries"][0]["score"], 130) << "player 0's better game, sent through the other server";
  EXPECT_EQ(ca.Get("/v1/players/" + players[3].id + "/best", players[3].auth())->body,
            cb.Get("/v1/players/" + players[3].id + "/best", players[3].auth())->body);
}

INSTANTIATE_TEST_SUITE_P(Backends, ProcessTest, testing::Values(Backend::Sqlite, Backend::Postgres), backendName);
// A suite of its own, so that it can take a shorter list of backends than ProcessTest.
INSTANTIATE_TEST_SUITE_P(Backends, TwoServers, testing::Values(Backend::Postgres), backendName);

}  // namespace
}  // namespace scores::test
