// Statistics per mode after known games, kept in a protected file.
#include <gtest/gtest.h>

#include "PersistenceFixture.h"
#include "model/Game.h"
#include "persistence/Statistics.h"

namespace tintara {
namespace {

using StatisticsTest = test::DocumentsTest;

// A resumed classic game in which a red shot into column 1 joins two reds: one group of three.
model::Outcomes knownGame(model::Game& game) {
  // Collected from the opening on, so the tally sees the whole game. The second advance gives the
  // shot time to land.
  model::Outcomes all = game.opening();
  auto add = [&](model::Outcomes more) { all.insert(all.end(), more.begin(), more.end()); };
  add(game.advance(1000));
  add(game.shoot(1));
  add(game.advance(2000));
  return all;
}

TEST_F(StatisticsTest, AKnownGameAddsItsNumbers) {
  // Two reds stand in column 1, in rows 1 and 2, and the shot is red as well, so three cells go;
  // the green one in column 2 is no part of the group.
  model::Record record;
  record.color = "r";
  record.board = {{"1", {{"color", "r"}, {"row", 1}, {"column", 1}}},
                  {"8", {{"color", "r"}, {"row", 2}, {"column", 1}}},
                  {"2", {{"color", "g"}, {"row", 1}, {"column", 2}}}};
  model::Game game(model::Config{model::Mode::Classic, 1, 7, 10}, record);
  GameTally tally;
  tally.add(knownGame(game));
  EXPECT_EQ(tally.cellsCleared, 3);
  EXPECT_EQ(tally.bestChain, 1);
  EXPECT_EQ(tally.bonusUsed + tally.clocksUsed + tally.slowTimes, 0);

  Statistics s;
  s.addGame(model::Mode::Classic, game.score(), game.now(), tally);
  // The tally's values are, in order, best chain, cells cleared, bonuses, clocks and slow times.
  // Sums and maxima differ: cells give 3 + 20 = 23, while the chain is the larger of 1 and 4.
  s.addGame(model::Mode::Classic, 10, 500, GameTally{4, 20, 1, 2, 2});
  const ModeStatistics& c = s.of(model::Mode::Classic);
  EXPECT_EQ(c.games, 2);
  EXPECT_EQ(c.bestScore, std::max(10, game.score()));
  EXPECT_EQ(c.totalScore, 10 + game.score());
  // Whole-number division, so a half point is dropped.
  EXPECT_EQ(c.averageScore(), (10 + game.score()) / 2);
  EXPECT_EQ(c.bestChain, 4);
  EXPECT_EQ(c.cellsCleared, 23);
  EXPECT_EQ(c.bonusUsed, 1);
  EXPECT_EQ(c.clocksUsed, 2);
  EXPECT_EQ(c.slowTimes, 2);
  EXPECT_EQ(c.playedMs, game.now() + 500);
  EXPECT_EQ(s.of(model::Mode::Super), ModeStatistics{}) << "other modes untouched";

  s.save();
  const Statistics back = Statistics::load();
  EXPECT_EQ(back.of(model::Mode::Classic), c);
  EXPECT_EQ(back.toJson(), s.toJson());
}

TEST_F(StatisticsTest, AnEditedOrDamagedFileCountsNothing) {
  Statistics s;
  s.addGame(model::Mode::Frozen, 700, 1000, {});
  s.save();
  std::string text = *read(Statistics::kFileName);
  // The check still belongs to the text with 700, so the whole file is refused and not just this
  // number.
  text.replace(text.find("700"), 3, "999");
  write(Statistics::kFileName, text);
  EXPECT_EQ(Statistics::load().of(model::Mode::Frozen), ModeStatistics{});

  // Members of the wrong kind read as 0, the rest as written.
  const Statistics odd = Statistics::fromJson(
      {{"super", {{"games", "many"}, {"bestScore", -5}, {"totalScore", 1.5}, {"cellsCleared", 40}}}, {"frozen", 3}});
  EXPECT_EQ(odd.of(model::Mode::Super).games, 0);
  EXPECT_EQ(odd.of(model::Mode::Super).bestScore, 0);
  EXPECT_EQ(odd.of(model::Mode::Super).totalScore, 0);
  EXPECT_EQ(odd.of(model::Mode::Super).cellsCleared, 40);
  EXPECT_EQ(odd.of(model::Mode::Frozen), ModeStatistics{});
}

}  // namespace
}  // namespace tintara
