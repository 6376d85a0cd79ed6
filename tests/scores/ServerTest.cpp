// The server's surface, on SQLite and on PostgreSQL, with the scripted verifier.
#include <gtest/gtest.h>

#include "scores/Migrations.h"
#include "scores/ServerFixture.h"

namespace scores::test {
namespace {

using nlohmann::json;

// Empty, so that the suite has its own name for TEST_P and for the instantiation at the end.
// GoogleTest builds a fresh object for each test, so no test sees another's folder, clock or
// configuration. SetUp starts no server: a test changes `config` or `verifier` first and then
// calls startServer, which hands them over.
class Scores : public ServerTest {};

TEST_P(Scores, ASubmittedGameStandsOnTheBoardAtTheRankItsScoreGives) {
  startServer();
  Player ana = registerPlayer(), ben = registerPlayer(), cy = registerPlayer();
  ASSERT_EQ(ana.key.size(), 64u) << "a 256-bit key";
  // The spaces around the name are meant: the board below must show "Ana", so the server has to
  // trim them.
  ASSERT_EQ(client->Put("/v1/players/" + ana.id + "/name", ana.auth(), R"({"name": " Ana "})", "application/json")->status,
            200);
  ASSERT_EQ(client->Put("/v1/players/" + ben.id + "/name", ben.auth(), R"({"name": "Ben"})", "application/json")->status,
            200);
  ASSERT_EQ(client->Put("/v1/players/" + cy.id + "/name", cy.auth(), R"({"name": "Cy"})", "application/json")->status,
            200);

  // The bot games here score ten points an input, so 30 inputs claim 300; the expectations in the
  // other tests count the same way.
  auto r = submit(ben, botReplay("classic", 1, 30));
  ASSERT_EQ(r->status, 201) << r->body;
  EXPECT_EQ(json::parse(r->body), (json{{"accepted", true}, {"score", 300}, {"rank", 1}}));
  r = submit(ana, botReplay("classic", 2, 50));
  EXPECT_EQ(json::parse(r->body)["rank"], 1);
  r = submit(cy, botReplay("classic", 3, 30));
  // A rank is one more than the number of better scores: only Ana's 500 beats 300, so Cy is second
  // beside Ben.
  EXPECT_EQ(json::parse(r->body)["rank"], 2) << "a tie shares the rank";
  // A lower game of Ana's is kept but leaves her best, and her place, alone.
  r = submit(ana, botReplay("classic", 4, 10));
  ASSERT_EQ(r->status, 201) << r->body;
  // Her own 500 counts too: 500, 300 and 300 beat 100, which gives rank 4 on a board of three
  // players.
  EXPECT_EQ(json::parse(r->body)["rank"], 4) << "where 100 would stand";
  // Another mode is another board.
  ASSERT_EQ(submit(cy, botReplay("frozen", 5, 7))->status, 201);

  // Rows are compared in order, so this also pins the order within a tie: Ben, who reached 300
  // first, before Cy.
  EXPECT_EQ(board(ana, "classic"), (json{{1, "Ana", 500}, {2, "Ben", 300}, {2, "Cy", 300}}));
  EXPECT_EQ(board(ana, "frozen"), (json{{1, "Cy", 70}}));
  EXPECT_EQ(board(ana, "super"), json::array());
  EXPECT_EQ(board(ana, "classic", "?limit=1"), (json{{1, "Ana", 500}}));

  // Raising a best moves the player up and takes the old score off the count.
  ASSERT_EQ(submit(cy, botReplay("classic", 6, 60))->status, 201);
  EXPECT_EQ(board(ana, "classic"), (json{{1, "Cy", 600}, {2, "Ana", 500}, {3, "Ben", 300}}));

  auto best = getJson(cy, "/v1/players/" + cy.id + "/best");
  EXPECT_EQ(best["best"], (json{{"classic", {{"score", 600}, {"rank", 1}}}, {"frozen", {{"score", 70}, {"rank", 1}}}}));
  // Ben has sent nothing since his 300, yet went from rank 1 to 3: the rank given is the present
  // one, not the one his submission was answered with.
  EXPECT_EQ(getJson(ben, "/v1/players/" + ben.id + "/best")["best"], (json{{"classic", {{"score", 300}, {"rank", 3}}}}));
}

TEST_P(Scores, ThePageAroundAPlayerCentresOnThemWithTheirRank) {
  startServer();
  std::vector<Player> players;
  // The seed changes with the player, because one game sent by two players would be refused as a
  // copy.
  for (int i = 0; i < 12; ++i) {
    players.push_back(registerPlayer());
    // Scores 120, 110, ... 10: player i stands at rank i + 1.
    ASSERT_EQ(submit(players[i], botReplay("super", 100 + i, 12 - i))->status, 201);
  }
  auto ranksAround = [&](int i, const std::string& limit) {
    std::vector<int> ranks;
    const json page = getJson(players[i], "/v1/leaderboards/super?around=" + players[i].id + limit);
    for (const auto& e : page["entries"])
      ranks.push_back(e["rank"]);
    return ranks;
  };
  EXPECT_EQ(ranksAround(6, "&limit=5"), (std::vector<int>{5, 6, 7, 8, 9}));
  // Centred on rank 1 the page would run from -1 to 3; it slides down and keeps its five rows.
  EXPECT_EQ(ranksAround(0, "&limit=5"), (std::vector<int>{1, 2, 3, 4, 5})) << "at the top the page starts there";
  EXPECT_EQ(ranksAround(11, "&limit=5"), (std::vector<int>{8, 9, 10, 11, 12})) << "at the bottom it ends there";
  // An even page has no middle: rank 6 gets four places above and five below.
  EXPECT_EQ(ranksAround(5, ""), (std::vector<int>{2, 3, 4, 5, 6, 7, 8, 9, 10, 11})) << "ten by default";
  // A player with no game in the mode has no page.
  Player fresh = registerPlayer();
  EXPECT_EQ(getJson(fresh, "/v1/leaderboards/super?around=" + fresh.id)["entries"], json::array());
  EXPECT_EQ(getJson(fresh, "/v1/players/" + fresh.id + "/best")["best"], json::object());
}

// The refusal must leave no trace: neither the board nor the player's bests know the game, and the
// same inputs with the true score are then a new game, answered 201 and not 200 as a duplicate
// would be.
TEST_P(Scores, AReplayWhoseScoreWasRaisedIsRefusedAndNothingStored) {
  startServer();
  Player cheat = registerPlayer();
  auto payload = botPayload("classic", 77, 20);
  payload["score"] = 990;  // the inputs reach 200; the check value is recomputed to match
  auto r = submit(cheat, replayFile(payload));
  ASSERT_EQ(r->status, 422) << r->body;
  EXPECT_EQ(json::parse(r->body), (json{{"accepted", false}, {"reason", "score"}}));
  EXPECT_EQ(board(cheat, "classic"), json::array());
  EXPECT_EQ(getJson(cheat, "/v1/players/" + cheat.id + "/best")["best"], json::object());
  // The honest game is still welcome.
  EXPECT_EQ(submit(cheat, botReplay("classic", 77, 20))->status, 201);
}

// The status tells the three outcomes apart: 201 for a new game, 200 for the player's own game
// again, 409 for a game that another player holds.
TEST_P(Scores, TheSameGameTwiceIsStoredOnce) {
  startServer();
  Player ana = registerPlayer(), ben = registerPlayer();
  const std::string file = botReplay("frozen", 5, 12);
  ASSERT_EQ(submit(ana, file)->status, 201);
  // Kept to show that the resend is answered without a replay: the count of verifier runs must not
  // grow.
  const int verified = verifier->calls;
  // Sent again (a lost answer): accepted as what it was, not counted again, not replayed.
  auto again = submit(ana, file);
  ASSERT_EQ(again->status, 200) << again->body;
  EXPECT_EQ(json::parse(again->body),
            (json{{"accepted", true}, {"score", 120}, {"rank", 1}, {"duplicate", true}}));
  EXPECT_EQ(verifier->calls, verified);
  // The same game with another date or a raised score is still that game.
  auto changed = botPayload("frozen", 5, 12);
  changed["played"] = "2031-05-05T00:00:00Z";
  EXPECT_EQ(submit(ana, replayFile(changed))->status, 200);
  // Another player's copy of it is refused.
  auto copy = submit(ben, file);
  EXPECT_EQ(copy->status, 409);
  EXPECT_EQ(json::parse(copy->body)["reason"], "duplicate");
  EXPECT_EQ(board(ana, "frozen").size(), 1u);
  EXPECT_EQ(getJson(ben, "/v1/players/" + ben.id + "/best")["best"], json::object());
}

TEST_P(Scores, EveryBadRequestGetsItsStatusAndStoresNothing) {
  startServer();
  Player ana = registerPlayer(), ben = registerPlayer();
  const std::string good = botReplay("classic", 8, 5);
  const std::string otherKey = "Bearer " + std::string(64, 'a');
  // Starts from a sound payload, lets `change` spoil one thing and wraps it afresh, so the refusal
  // is down to that one change.
  auto withPayload = [](auto change) {
    auto p = botPayload("classic", 9, 5);
    change(p);
    return replayFile(p);
  };
  const struct {
    const char* what;
    const char* method;
    // May hold {ana} or {ben}, filled in with the real ids before sending.
    std::string path;
    std::string authorization;  // "" none, "ana", "ben" or the header itself
    std::string body;
    int status;
    const char* reason;
  } cases[] = {
      {"no key", "POST", "/v1/scores", "", good, 401, "key"},
      {"a key no player has", "POST", "/v1/scores", otherKey, good, 401, "key"},
      {"a key not in hex", "POST", "/v1/scores", "Bearer " + std::string(64, 'Z'), good, 401, "key"},
      {"not Bearer", "POST", "/v1/scores", "Basic " + std::string(64, 'a'), good, 401, "key"},
      {"malformed JSON", "POST", "/v1/scores", "ana", "{\"data\": ", 400, "malformed"},
      {"no envelope", "POST", "/v1/scores", "ana", botPayload("classic", 8, 5).dump(), 400, "malformed"},
      {"unknown mode", "POST", "/v1/scores", "ana", withPayload([](auto& p) { p["mode"] = "zen"; }), 422, "mode"},
      {"unknown version", "POST", "/v1/scores", "ana", withPayload([](auto& p) { p["version"] = "9.9"; }), 422,
       "version"},
      {"inputs out of order", "POST", "/v1/scores", "ana",
       withPayload([](auto& p) { p["inputs"][1][0] = 1; }), 422, "malformed"},
      {"too long a game", "POST", "/v1/scores", "ana",
       replayFile(botPayload("classic", 9, FakeVerifier::kInputLimit + 1)), 422, "limit"},
      {"over 1 MB", "POST", "/v1/scores", "ana", std::string(kReplayFileLimit + 10, ' '), 413, ""},
      {"a name for another player", "PUT", "/v1/players/{ben}/name", "ana", R"({"name": "Ana"})", 403, "player"},
      {"a name without a key", "PUT", "/v1/players/{ana}/name", "", R"({"name": "Ana"})", 401, "key"},
      {"a name not JSON", "PUT", "/v1/players/{ana}/name", "ana", "name=Ana", 400, "malformed"},
      {"a name not text", "PUT", "/v1/players/{ana}/name", "ana", R"({"name": 5})", 400, "malformed"},
      {"an unknown board", "GET", "/v1/leaderboards/zen", "ana", "", 404, "mode"},
      {"a board without a key", "GET", "/v1/leaderboards/classic", "", "", 401, "key"},
      {"a limit over 100", "GET", "/v1/leaderboards/classic?limit=101", "ana", "", 400, "limit"},
      {"a limit of 0", "GET", "/v1/leaderboards/classic?limit=0", "ana", "", 400, "limit"},
      {"a limit not a number", "GET", "/v1/leaderboards/classic?limit=ten", "ana", "", 400, "limit"},
      {"around no id", "GET", "/v1/leaderboards/classic?around=x'%20OR%201=1", "ana", "", 400, "around"},
      {"another player's best", "GET", "/v1/players/{ben}/best", "ana", "", 403, "player"},
      {"a player id not ours", "GET", "/v1/players/1%27%3B--/best", "ana", "", 404, ""},
      {"metrics without a key", "GET", "/v1/metrics", "", "", 401, "key"},
  };
  for (const auto& c : cases) {
    std::string path = c.path;
    if (auto at = path.find("{ana}"); at != std::string::npos) path.replace(at, 5, ana.id);
    if (auto at = path.find("{ben}"); at != std::string::npos) path.replace(at, 5, ben.id);
    httplib::Headers headers;
    if (c.authorization == "ana") headers = ana.auth();
    else if (c.authorization == "ben") headers = ben.auth();
    else if (!c.authorization.empty()) headers = {{"Authorization", c.authorization}};
    httplib::Result r = std::string(c.method) == "POST"  ? client->Post(path.c_str(), headers, c.body, "application/json")
                        : std::string(c.method) == "PUT" ? client->Put(path.c_str(), headers, c.body, "application/json")
                                                         : client->Get(path.c_str(), headers);
    ASSERT_TRUE(r) << c.what;
    EXPECT_EQ(r->status, c.status) << c.what << ": " << r->body;
    if (*c.reason) {
      auto body = json::parse(r->body, nullptr, false);
      EXPECT_EQ(body.value("reason", body.value("error", "")), c.reason) << c.what;
    }
  }
  // These reads are counted in the log check below: three boards, one page around a player and one
  // list of bests. Adding a request here means changing that sum.
  for (const char* mode : {"classic", "super", "frozen"}) EXPECT_EQ(board(ana, mode), json::array()) << mode;
  EXPECT_EQ(board(ana, "classic", "?around=" + ana.id), json::array());
  // The names stand as they were given at registering.
  EXPECT_EQ(getJson(ana, "/v1/players/" + ana.id + "/best")["best"], json::object());
  // One log line for each request; a line is written after its answer, so the server stops first.
  stopServer();
  const std::string log = logBuffer.text();
  // 24 cases and 8 other requests make 32 lines. getJson and board each send one request, and of
  // startServer's polls just the one that succeeds is counted.
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), static_cast<long>(std::size(cases)) + 2 /*registering*/ +
                                                          1 /*health*/ + 3 + 1 + 1 /*the checks above*/);
}

TEST_P(Scores, HostileNamesAreRefusedOrStoredAsText) {
  startServer();
  Player p = registerPlayer();
  ASSERT_EQ(submit(p, botReplay("classic", 1, 3))->status, 201);
  // The length passed with the NUL case keeps the text after the zero byte, which a plain C string
  // would lose. Seventeen letters break the name rule (400), while 10240 are refused for size
  // (413). The accepted name has 15 characters.
  const struct {
    std::string body;
    int status;
  } cases[] = {
      {json{{"name", "Robert'); DROP TABLE players;--"}}.dump(), 400},
      {json{{"name", "\"quoted\""}}.dump(), 400},
      {json{{"name", "a' OR '1'='1"}}.dump(), 400},
      {json{{"name", std::string("bell\x07")}}.dump(), 400},
      {json{{"name", std::string("nul\0x", 5)}}.dump(), 400},
      {json{{"name", "line\nbreak"}}.dump(), 400},
      {json{{"name", std::string(10240, 'a')}}.dump(), 413},
      {json{{"name", std::string(17, 'a')}}.dump(), 400},
      // Within the rule, SQL-looking text is only text.
      {json{{"name", "x--DROP.players"}}.dump(), 200},
  };
  for (const auto& c : cases) {
    auto r = client->Put("/v1/players/" + p.id + "/name", p.auth(), c.body, "application/json");
    EXPECT_EQ(r->status, c.status) << c.body.substr(0, 60);
  }
  EXPECT_EQ(board(p, "classic"), (json{{1, "x--DROP.players", 30}}));
}

// Each limited request takes from the address's bucket of 6, and those with a key also from the
// player's of 3. `now` moves only where the test moves it, so nothing refills in between.
TEST_P(Scores, AFloodIsAnswered429WithRetryAfter) {
  config.playerRate = 1;
  config.playerBurst = 3;
  config.addressRate = 1;
  config.addressBurst = 6;
  startServer();  // its health check takes nothing from the buckets
  Player p = registerPlayer();
  for (int i = 0; i < 3; ++i) ASSERT_EQ(client->Get("/v1/leaderboards/classic", p.auth())->status, 200) << i;
  auto r = client->Get("/v1/leaderboards/classic", p.auth());
  // Registering and three reads leave 2 of the address's 6 tokens, but the player's 3 are gone, so
  // it is the player's bucket that refuses.
  EXPECT_EQ(r->status, 429);
  EXPECT_EQ(r->get_header_value("Retry-After"), "1");
  // The server reads its time through `config.clock`, so this refills a token in each bucket
  // without sleeping. The refused read cost the address a token as well: 6 - 5 + 1 = 2, enough for
  // exactly the two requests that follow.
  now += std::chrono::seconds(1);
  EXPECT_EQ(client->Get("/v1/leaderboards/classic", p.auth())->status, 200);
  EXPECT_EQ(client->Post("/v1/players", "", "application/json")->status, 201);
  // Six requests and one second on, the address's bucket is empty, whoever asks.
  r = client->Post("/v1/players", "", "application/json");
  EXPECT_EQ(r->status, 429);
  EXPECT_EQ(r->get_header_value("Retry-After"), "1");
  EXPECT_EQ(client->Get("/v1/health")->status, 200) << "health is never limited";
  now += std::chrono::seconds(10);
  EXPECT_EQ(client->Post("/v1/players", "", "application/json")->status, 201);
}

TEST_P(Scores, AFullVerificationLineIsRefusedAtOnce) {
  config.verifyThreads = 1;
  config.verifyQueue = 0;
  startServer();
  Player p = registerPlayer();
  // Must come before the first submission, which could otherwise finish and free the worker before
  // the second is sent.
  verifier->hold(true);
  // One replay on the only worker and no room to wait: the next is refused at once.
  int first = 0;
  // A thread and a client of its own, as this request stays open until the verifier is let go,
  // while the main thread goes on with `client`.
  std::thread waiting([&] {
    httplib::Client c("127.0.0.1", port);
    c.set_read_timeout(std::chrono::seconds(30));
    first = c.Post("/v1/scores", p.auth(), botReplay("classic", 10, 4), "application/json")->status;
  });
  while (verifier->calls < 1) std::this_thread::yield();
  // Sent only once the verifier has counted a call, so the worker is surely taken; otherwise this
  // one might get it.
  auto r = submit(p, botReplay("classic", 99, 4));
  EXPECT_EQ(r->status, 503);
  EXPECT_EQ(json::parse(r->body)["reason"], "busy");
  EXPECT_FALSE(r->get_header_value("Retry-After").empty());
  // Releasing comes before join, or the thread would wait for an answer the held verifier keeps
  // back. `first` is read only after the join.
  verifier->hold(false);
  waiting.join();
  EXPECT_EQ(first, 201);
  EXPECT_EQ(board(p, "classic"), (json{{1, "player-" + p.id.substr(0, 6), 40}}));
}

TEST_P(Scores, TheLogHoldsOneLinePerRequestAndNoKey) {
  startServer();
  Player p = registerPlayer();
  submit(p, botReplay("super", 3, 3));
  auto raised = botPayload("super", 4, 3);
  raised["score"] = 1000;
  submit(p, replayFile(raised));
  client->Get("/v1/leaderboards/super?around=" + p.id, p.auth());
  auto metrics = getJson(p, "/v1/metrics");
  EXPECT_EQ(metrics["verifications"], (json{{"not-reached", 1}, {"reached", 1}}));
  EXPECT_EQ(metrics["refusals"]["score"], 1);
  EXPECT_EQ(metrics["requests"]["submit"], (json{{"201", 1}, {"422", 1}}));
  EXPECT_GT(metrics["latencyMs"]["window"], 0);
  stopServer();
  const std::string log = logBuffer.text();
  EXPECT_EQ(log.find(p.key), std::string::npos) << log;
  EXPECT_NE(log.find("POST /v1/scores 422"), std::string::npos) << log;
  EXPECT_NE(log.find("reason=score"), std::string::npos) << log;
  // Six lines: health, registering, two submissions, the page and the metrics.
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 6) << log;
}

TEST_P(Scores, ABuildWithoutTheRulesRefusesEverySubmission) {
  // startServer falls back on this field when given no verifier, so clearing it hands the server a
  // null one. It has to happen before the start.
  verifier = nullptr;
  startServer();
  Player p = registerPlayer();
  auto r = submit(p, botReplay("classic", 1, 3));
  EXPECT_EQ(r->status, 503);
  // A full verification line is a 503 too; the reason is what tells a client the two apart.
  EXPECT_EQ(json::parse(r->body)["reason"], "unavailable");
  EXPECT_EQ(board(p, "classic"), json::array());
}

TEST_P(Scores, TheStoreOutlivesTheServerAndMigratesOnce) {
  startServer();
  Player p = registerPlayer();
  ASSERT_EQ(submit(p, botReplay("classic", 1, 9))->status, 201);
  // Drops the Database with the server, so the second start opens the store anew. The folder or
  // URL stays in the fixture, and so the data is the same.
  stopServer();
  startServer();
  EXPECT_EQ(board(p, "classic").size(), 1u) << "the key and the score are still there";
  auto c = db->lease();
  auto rows = c->run({"t_versions", "SELECT COUNT(*), MAX(version) FROM schema_migrations"});
  // Both starts ran over this store; one row for each migration shows that the second recorded
  // none again.
  EXPECT_EQ(rows.at(0).integer(0), static_cast<std::int64_t>(migrations().size()));
}

INSTANTIATE_TEST_SUITE_P(Backends, Scores, testing::Values(Backend::Sqlite, Backend::Postgres), backendName);

}  // namespace
}  // namespace scores::test
