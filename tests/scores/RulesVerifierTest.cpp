// The server with the game's own rules as its verifier: a bot's game is taken at
// the rank its score gives, and the same game claiming more is refused.
#include <gtest/gtest.h>

#include "ServerFixture.h"
#include "base/Envelope.h"
#include "model/Bot.h"
#include "model/Replay.h"
#include "scores/Verifier.h"

namespace scores::test {
namespace {

namespace model = tintara::model;

// A whole bot game as the game writes its replay file; `raise` is added to the score it claims.
// The envelope's salts are anyone's: the server never trusts its check.
std::string botGameFile(model::Mode mode, std::uint32_t seed, int raise = 0, model::Config config = {},
                        int playedOnRows = 0) {
  config.mode = mode;
  config.seed = seed;
  model::Game game(config);
  model::Bot bot;
  const int shots = bot.playToEnd(game);
  model::Replay replay = model::recordReplay(game, nullptr, shots, "2027-01-02T10:00:00Z");
  replay.score += raise;
  if (playedOnRows) replay.rows = playedOnRows;
  return tintara::envelope::wrap(model::writeReplay(replay), {"any", "salt"});
}

int claimedScore(const std::string& file) {
  const json envelope = json::parse(file);
  return json::parse(envelope["data"].get<std::string>())["score"].get<int>();
}

class RulesVerifier : public ServerTest {};

TEST_P(RulesVerifier, ABotGameIsTakenAtItsRankAndTheSameGameClaimingMoreIsRefused) {
  startServer(makeModelVerifier());
  const Player first = registerPlayer();
  const std::string game = botGameFile(model::Mode::Classic, 7);
  const int score = claimedScore(game);
  ASSERT_GT(score, 0);

  auto r = submit(first, game);
  ASSERT_TRUE(r);
  ASSERT_EQ(r->status, 201) << r->body;
  json answer = json::parse(r->body);
  EXPECT_EQ(answer["accepted"], true);
  EXPECT_EQ(answer["score"], score);
  EXPECT_EQ(answer["rank"], 1);

  // Another game, then the same one claiming ten points more than it reaches.
  const Player second = registerPlayer();
  const std::string better = botGameFile(model::Mode::Classic, 8);
  const std::string raised = botGameFile(model::Mode::Classic, 8, 10);
  r = submit(second, raised);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 422) << r->body;
  answer = json::parse(r->body);
  EXPECT_EQ(answer["accepted"], false);
  EXPECT_EQ(answer["reason"], "score");
  EXPECT_EQ(board(first, "classic").size(), 1u) << "nothing stored for the raised game";

  r = submit(second, better);
  ASSERT_TRUE(r);
  ASSERT_EQ(r->status, 201) << r->body;
  const int secondScore = claimedScore(better);
  const json rows = board(first, "classic");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0][2], std::max(score, secondScore));
  EXPECT_EQ(rows[1][2], std::min(score, secondScore));
}

// A phone's board is taller than 7 x 10 and its orange bonus falls by its own
// geometry: the game is checked on the grid it names, and the same inputs
// claimed for another grid are another game, which does not reach the score.
TEST_P(RulesVerifier, AGameOnAPhonesTallerBoardIsCheckedOnItsOwnGrid) {
  startServer(makeModelVerifier());
  const Player player = registerPlayer();
  const model::Config phone{model::Mode::Super, 0, 7, 14, model::DropFall{2223.0, 145.125}};
  const std::string shorter = botGameFile(model::Mode::Super, 12, 0, phone, 10);
  auto r = submit(player, shorter);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 422) << r->body;
  EXPECT_TRUE(board(player, "super").empty());

  r = submit(player, botGameFile(model::Mode::Super, 12, 0, phone));
  ASSERT_TRUE(r);
  ASSERT_EQ(r->status, 201) << r->body;
  EXPECT_EQ(json::parse(r->body)["rank"], 1);
}

INSTANTIATE_TEST_SUITE_P(Backends, RulesVerifier, testing::Values(Backend::Sqlite), backendName);

}  // namespace
}  // namespace scores::test
