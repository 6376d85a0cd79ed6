// The game as a client of a scores server: sign-in, records sent as replays,
// the best read back, an outage, refusals, a stale key, names, and the setting.
#include "gameNetwork/ScoresClient.h"

#include <gtest/gtest.h>

#include <fstream>

#include "engine/Log.h"
#include "gameNetwork/ScoresServerFixture.h"
#include "persistence/SettingManager.h"

namespace tintara {
namespace {

using nlohmann::json;
using test::ScoresServerTest;

// Players are stored per server address, so one device can hold a different player for each
// server. Gives JSON null when the file, the list or the address is absent, which is why callers
// check is_object before using the fields. It also fails the test if the protected file is
// reported as modified.
json storedPlayer(const std::string& url) {
  auto stored = utils::loadData(ScoresClient::kPlayerFile, true);
  EXPECT_FALSE(stored.modified.value_or(false));
  if (!stored.value || !stored.value->contains("players")) return nullptr;
  return (*stored.value)["players"].value(url, json());
}

TEST_F(ScoresServerTest, SignsInSendsTheRecordAndReadsTheBestBack) {
  // Logging has to be on and captured before sign-in, since the last check searches the output of
  // both runs for the player's key.
  engine::setLogEnabled(true);
  testing::internal::CaptureStderr();
  signIn();
  ASSERT_TRUE(GameNetworkFunction::isConnect());
  const json player = storedPlayer(server->url());
  ASSERT_TRUE(player.is_object()) << "the player is kept in the protected file";

  EXPECT_TRUE(ScoreManager::instance().checkNewHighScore("classic", 50));
  // Must be checked before settle, which lets the server's answer arrive and clear the mark.
  EXPECT_TRUE(ScoreManager::instance().isPending("classic")) << "pending until the server answers";
  settle();
  EXPECT_FALSE(ScoreManager::instance().isPending("classic"));
  EXPECT_EQ(toasts, std::vector<std::string>{ScoreManager::confirmationMessage("classic")});
  EXPECT_FALSE(replayKept("classic")) << "an accepted replay is not kept";
  // Board rows are rank and score: the player is first with 50.
  EXPECT_EQ(board("classic"), json::parse("[[1, 50]]"));

  // A later run on a device that lost its bests: the same player signs in and the
  // server's best comes back.
  utils::removeCache(ScoreManager::kFileName);
  // Reading again after the file is gone empties the bests held in memory as well, so the 50 found
  // later can only have come from the server.
  ScoreManager::instance().checkLocalData();
  GameNetworkFunction::install(nullptr, false);
  signIn();
  ASSERT_TRUE(GameNetworkFunction::isConnect());
  EXPECT_EQ(ScoreManager::instance().getHighScore("classic"), 50);
  EXPECT_FALSE(ScoreManager::instance().isPending("classic"));
  // The player file was left in place, so the second sign-in must use the stored id. A new
  // registration would also leave the old record under another player.
  EXPECT_EQ(storedPlayer(server->url())["id"], player["id"]) << "no second registration";
  EXPECT_EQ(board("classic").size(), 1u);

  const std::string log = testing::internal::GetCapturedStderr();
  engine::setLogEnabled(false);
  EXPECT_EQ(log.find(player["key"].get<std::string>()), std::string::npos) << "the key is never logged";
}

TEST_F(ScoresServerTest, ARecordStaysPendingWhileTheServerIsDownAndIsSentOnceItIsBack) {
  // The port is part of the server's address, and the address is the key of the stored player, so
  // each restart must use the same port.
  const int port = server->port();
  server->stop();
  signIn();
  EXPECT_FALSE(GameNetworkFunction::isConnect());
  ScoreManager::instance().checkNewHighScore("super", 30);
  settle();
  EXPECT_TRUE(ScoreManager::instance().isPending("super"));
  EXPECT_TRUE(replayKept("super")) << "the replay waits with the record";

  // The next visit of the menu, with the server back.
  ASSERT_EQ(server->start(port), port);
  signIn();
  ASSERT_TRUE(GameNetworkFunction::isConnect());
  EXPECT_FALSE(ScoreManager::instance().isPending("super"));
  EXPECT_EQ(board("super"), json::parse("[[1, 30]]"));
  EXPECT_FALSE(replayKept("super"));

  // Down again after sign-in: the new record fails to travel and stays pending,
  // then goes on the next visit of the menu.
  server->stop();
  seed = 8;
  ScoreManager::instance().checkNewHighScore("super", 60);
  settle();
  EXPECT_TRUE(ScoreManager::instance().isPending("super"));
  ASSERT_EQ(server->start(port), port);
  // Sign-in already succeeded in this run, so a plain setup, as on a visit of the menu, must be
  // enough to send what is pending.
  GameNetworkFunction::setup();
  settle();
  EXPECT_FALSE(ScoreManager::instance().isPending("super"));
  // The 60 replaces the 30, as the board holds one row for the player and not one for each record.
  EXPECT_EQ(board("super"), json::parse("[[1, 60]]"));
  // Both records were tried at least twice, first with the server down and then with it back. Two
  // requests in total show that the retry used the kept file.
  EXPECT_EQ(replaysAsked, 2) << "each record's replay is taken once, then read from its file";
  EXPECT_EQ(toasts.size(), 2u);
}

TEST_F(ScoresServerTest, AReplayThatDoesNotReachItsScoreIsRefusedAndTheRecordStaysPending) {
  signIn();
  ASSERT_TRUE(GameNetworkFunction::isConnect());
  GameNetworkFunction::setReplayProvider([](const std::string& mode, int score) -> std::optional<std::string> {
    // For a score of 40 this makes 40 / 10 - 1 = 3 shots while still claiming 40, so the server
    // finds the mismatch when it plays the replay.
    return test::replayText(mode, 3, score / 10 - 1, score);  // one shot short of its score
  });
  ScoreManager::instance().checkNewHighScore("frozen", 40);
  settle();
  // The local best stays and is still unconfirmed, although its replay is gone: refusal drops the
  // file, not the record.
  EXPECT_TRUE(ScoreManager::instance().isPending("frozen"));
  EXPECT_TRUE(toasts.empty());
  EXPECT_FALSE(replayKept("frozen")) << "a refused file is not sent again";
  EXPECT_TRUE(board("frozen").empty());
}

TEST_F(ScoresServerTest, WithoutAReplayARecordSendsNothingAndStaysPending) {
  GameNetworkFunction::setReplayProvider(nullptr);
  signIn();
  ScoreManager::instance().checkNewHighScore("classic", 20);
  settle();
  EXPECT_TRUE(ScoreManager::instance().isPending("classic"));
  EXPECT_TRUE(board("classic").empty());
}

TEST_F(ScoresServerTest, AKeyTheServerDoesNotKnowIsReplacedByANewPlayer) {
  const std::string staleId(32, 'a'), staleKey(64, 'b');
  // The invented player is stored under this server's address, so the client finds it and presents
  // it instead of registering straight away.
  utils::saveData({{"players", {{server->url(), {{"id", staleId}, {"key", staleKey}}}}}}, ScoresClient::kPlayerFile,
                  true);
  signIn();
  ASSERT_TRUE(GameNetworkFunction::isConnect());
  const json player = storedPlayer(server->url());
  // Both parts must change, since keeping either would leave the client with a player the server
  // cannot recognise.
  EXPECT_NE(player["id"], staleId);
  EXPECT_NE(player["key"], staleKey);
}

TEST_F(ScoresServerTest, TheNameFollowsTheServersRule) {
  signIn();
  // A player appears on the board only with a record, and the board is where the loop below reads
  // the name back.
  ScoreManager::instance().checkNewHighScore("classic", 10);
  settle();
  auto* client = GameNetworkFunction::scoresClient();
  // Spaces around a name are trimmed before it is judged, so a name of spaces alone is empty and
  // refused. Letters, digits, inner spaces, dots, hyphens and underscores pass. The 17 characters
  // of "seventeen letters" are too many, and quotes, semicolons and letters outside ASCII are
  // refused.
  struct Case {
    const char* typed;
    bool ok;
    const char* stored;
  } cases[] = {
      {"  Dee  ", true, "Dee"},
      {"Ann-Marie_2.0 x", true, "Ann-Marie_2.0 x"},
      {"", false, "Ann-Marie_2.0 x"},
      {"   ", false, "Ann-Marie_2.0 x"},
      {"seventeen letters", false, "Ann-Marie_2.0 x"},
      {"Bob'; DROP--", false, "Ann-Marie_2.0 x"},
      {"Zo\xc3\xab", false, "Ann-Marie_2.0 x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    // Empty until the callback runs, so a missing answer is not mistaken for a refusal. The
    // callback holds a reference to it, so settle must finish within the same pass of the loop.
    std::optional<bool> answer;
    client->setName(c.typed, [&](bool ok, const std::string&) { answer = ok; });
    settle();
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, c.ok);
    // A refusal leaves the last accepted name in place, both in the client and on the server's
    // board.
    EXPECT_EQ(client->name(), c.stored);
    EXPECT_EQ(board("classic", true)[0][1], c.stored);
  }
  EXPECT_EQ(storedPlayer(server->url())["name"], "Ann-Marie_2.0 x") << "kept for the next run";
}

// Adds nothing to NetworkTest, since these cases are about which address is chosen and need no
// running server.
class ScoresSettingTest : public test::NetworkTest {};

TEST_F(ScoresSettingTest, AServerUrlThatIsNotHttpOrIsMalformedIsRefused) {
  // An accepted address keeps its path and the case of its scheme but loses a trailing slash, so
  // request paths can be appended to it. A missing host, a port above 65535, white space, a query
  // or a fragment makes it unusable, and then there is no base at all.
  struct Case {
    const char* url;
    std::optional<std::string> base;
  } cases[] = {
      {"http://127.0.0.1:8090", "http://127.0.0.1:8090"},
      {"https://scores.example.org/tintara/", "https://scores.example.org/tintara"},
      {"HTTP://[::1]:8090", "HTTP://[::1]:8090"},
      {"ftp://scores.example.org", std::nullopt},
      {"file:///etc/passwd", std::nullopt},
      {"scores.example.org", std::nullopt},
      {"http://", std::nullopt},
      {"http://host:99999", std::nullopt},
      {"http://ho st", std::nullopt},
      {"http://host/path?x=1", std::nullopt},
      {"http://host/#top", std::nullopt},
      {"http://host\n/", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(ScoresClient::baseUrlOf(c.url), c.base);
    gameConfig().scoresServer = c.url;
    // The client is made from the setting on reset, so a changed address has no effect until then.
    GameNetworkFunction::reset();
    EXPECT_EQ(GameNetworkFunction::scoresClient() != nullptr, c.base.has_value());
  }
  // A refused URL sends nothing: sign-in stays the platform's, which is absent here.
  gameConfig().scoresServer = "ftp://scores.example.org";
  GameNetworkFunction::reset();
  bool ran = false;
  GameNetworkFunction::setup([&] { ran = true; });
  ui->h.advance(100);
  // The callback waits for a successful sign-in, so it must not run when there is nothing to sign
  // in to.
  EXPECT_FALSE(ran);
  EXPECT_FALSE(GameNetworkFunction::isConnect());
}

TEST_F(ScoresSettingTest, TheSettingFileNamesTheServerOverTheBuiltInDefault) {
  EXPECT_TRUE(gameConfig().scoresServer.empty()) << "nothing is sent by default";
  GameNetworkFunction::reset();
  EXPECT_EQ(GameNetworkFunction::scoresClient(), nullptr);
  utils::saveData({{"scoresServer", "http://127.0.0.1:8090/"}}, SettingManager::kSettingFile);
  GameNetworkFunction::reset();
  ASSERT_NE(GameNetworkFunction::scoresClient(), nullptr);
  EXPECT_EQ(GameNetworkFunction::scoresClient()->baseUrl(), "http://127.0.0.1:8090");
  // An empty setting switches a built-in server off.
  gameConfig().scoresServer = "http://127.0.0.1:8090";
  // An empty value in the file is a choice and beats the built-in address; a file without the
  // entry would leave that address in force.
  utils::saveData({{"scoresServer", ""}}, SettingManager::kSettingFile);
  GameNetworkFunction::reset();
  EXPECT_EQ(GameNetworkFunction::scoresClient(), nullptr);
}

TEST_F(ScoresSettingTest, APageServedByItsScoresServerSendsThereUnlessTheSettingSaysOtherwise) {
  const std::string page = "http://127.0.0.1:8090", builtIn = "https://scores.example.org";
  struct Case {
    // No value means the player set nothing, and an empty string means no server is wanted. The
    // setting is asked first, then the page's origin, then the built-in address, so the fifth case
    // ends with no server although both others are given.
    std::optional<std::string> setting;
    std::string pageOrigin, builtIn, chosen;
  } cases[] = {
      {std::nullopt, "", "", ""},
      {std::nullopt, page, "", page},
      {std::nullopt, page, builtIn, page},
      {std::nullopt, "", builtIn, builtIn},
      {"", page, builtIn, ""},
      {"https://mine.example.org", page, builtIn, "https://mine.example.org"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setting.value_or("(no setting)") + " | " + c.pageOrigin + " | " + c.builtIn);
    EXPECT_EQ(GameNetworkFunction::chooseScoresServer(c.setting, c.pageOrigin, c.builtIn), c.chosen);
  }
  EXPECT_EQ(GameNetworkFunction::pageScoresOrigin(), "") << "a desktop game has no page";
}

}  // namespace
}  // namespace tintara
