// The rules of play on small drawn boards: matching, scoring, chains, game
// over, bonus, clock and ice cells, each with the times the outcomes fall at.
#include <gtest/gtest.h>

#include <set>

#include "model/GameFixture.h"

namespace tintara::modeltest {
namespace {

using model::Mode;
namespace timing = model::timing;

// Row 2 goes, and the green of row 3 rises into a group with the two above.
const std::vector<std::string> kCascade = {"ggp", "rr.", "og."};
// The shot into column 3 lands in row 3 and joins 6 reds.
const std::vector<std::string> kSixFromAShot = {"ggrg", "bbrb", "rr.r"};

// Each case fires its shots on a drawn board and compares scores, chain, picture and game over. In
// the cascade, the r lands in row 2 under the p and takes the two r beside it. Row 3 then rises,
// its g joins the two g of row 1, and this second group adds 30 + 20 to the 30 already scored, 80
// in all.
TEST(ModelMatch, ShotsOnDrawnBoards) {
  struct Case {
    const char* name;
    Drawn board;
    std::vector<Aim> shots;
    // One entry per Scored outcome, in order, the last number being the running total. A group of
    // n cells is worth 20 * n - 30 here: 3 give 30, 4 give 50, 6 give 90. The second step of a
    // chain adds a combo of 20.
    std::vector<Points> scores;
    // Read as soon as the board rests, before the combo window has run out, so a match made by the
    // last shot still shows in it.
    int chain;
    std::vector<std::string> after;  // rows 1 to 3
    // True only where nine cells fill a column of the 10-row grid and the shot takes row 10
    // without a group. With r in rows 8 and 9 the same shot makes three, and the game goes on.
    bool over = false;
  } cases[] = {
      {"three at chain 0", {Mode::Classic, {"rr.g", "gb.b"}}, {{"r", 3}}, {{30, 0, 0, 30}}, 1, {"gb.g", "...b", ""}},
      {"a cascade", {Mode::Classic, kCascade}, {{"r", 3}}, {{30, 0, 0, 30}, {30, 0, 20, 80}}, 2, {"o.p", "", ""}},
      {"a quick second shot goes on with the chain",
       {Mode::Classic, {"rr.bb"}},
       {{"r", 3}, {"b", 6}},
       {{30, 0, 0, 30}, {30, 0, 20, 80}},
       2,
       {"", "", ""}},
      {"a dead shot ends the chain", {Mode::Classic, {"rr.g"}}, {{"r", 3}, {"b", 7}}, {{30, 0, 0, 30}}, 0,
       {"...g..b", "", ""}},
      {"a group of four", {Mode::Classic, {"rr.rg"}, "r"}, {{"r", 3}}, {{50, 0, 0, 50}}, 1, {"....g", "", ""}},
      {"a full column without a group ends the game",
       Drawn(Mode::Classic, {"g", "b", "g", "b", "g", "b", "g", "b", "g"}).withScore(120),
       {{"r", 1}},
       {},
       0,
       {"g", "b", "g"},
       true},
      {"a full column that makes a group plays on",
       {Mode::Classic, {"g", "b", "g", "b", "g", "b", "g", "r", "r"}},
       {{"r", 1}},
       {{30, 0, 0, 30}},
       1,
       {"g", "b", "g"}},
      {"super: six from a shot leave the shot as a bonus cell",
       {Mode::Super, kSixFromAShot},
       {{"r", 3}},
       {{90, 0, 0, 90}},
       1,
       {"ggRg", "bb.b", ""}},
      {"classic removes a big group whole", {Mode::Classic, kSixFromAShot}, {{"r", 3}}, {{90, 0, 0, 90}}, 1,
       {"gg.g", "bb.b", ""}},
      {"frozen removes a big group whole", {Mode::Frozen, kSixFromAShot}, {{"r", 3}}, {{90, 0, 0, 90}}, 1,
       {"gg.g", "bb.b", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Game game = drawnGame(c.board);
    // Lets the opening check pass before the first shot. Its outcomes stay in the list, so an
    // unplanned match on the drawn board would show up in the scores.
    Outcomes out = runToRest(game);
    ASSERT_TRUE(play(game, c.shots, out)) << text(out);
    EXPECT_EQ(points(out), c.scores) << text(out);
    EXPECT_EQ(game.chain(), c.chain);
    EXPECT_EQ(picture(game), c.after);
    EXPECT_EQ(game.isOver(), c.over);
    const auto over = all<model::GameOver>(out);
    if (c.over) {
      ASSERT_EQ(over.size(), 1u);
      // The losing shot scores nothing, so the reported score is the one the game was resumed
      // with.
      EXPECT_EQ(over[0].score, c.board.score);
      EXPECT_FALSE(game.canShoot());
      // Column 2 is empty on that board, so the shot is refused because the game is over and not
      // for lack of room.
      EXPECT_TRUE(game.shoot(2).empty());
    } else {
      EXPECT_TRUE(over.empty());
    }
  }
}

// Pins the timetable of one match, measured from the shot: landing and check fall together, points
// and removal follow after the removal time, and the chain ends later.
TEST(ModelMatch, ACheckRemovesAfterTwoHundredMsAndMovesBeforeTheNext) {
  Game game = drawnGame({Mode::Classic, {"rr"}});
  runToRest(game);
  // The opening check has already used up game time, so the times below are taken relative to this
  // moment.
  const Ms t0 = game.now();
  Outcomes out = game.shoot(3);
  // One long step is enough: each outcome carries its own time, so the order and the moments can
  // be read afterwards.
  for (auto& o : game.advance(2000)) out.push_back(o);
  // Gives the time of the first outcome that fits, or -1 when there is none, which cannot equal an
  // expected time.
  auto timeOf = [&](auto pick) -> Ms {
    for (const auto& o : out)
      if (pick(o.event)) return o.at - t0;
    return -1;
  };
  EXPECT_EQ(timeOf([](const auto& e) { return std::holds_alternative<model::Landed>(e); }), timing::kMove);
  EXPECT_EQ(timeOf([](const auto& e) { return std::holds_alternative<model::RemovalStarted>(e); }), timing::kMove);
  EXPECT_EQ(timeOf([](const auto& e) { return std::holds_alternative<model::Scored>(e); }),
            timing::kMove + timing::kRemove);
  EXPECT_EQ(timeOf([](const auto& e) { return std::holds_alternative<model::CellsRemoved>(e); }),
            timing::kMove + timing::kRemove);
  // The chain ends a combo window after the check that found the group.
  EXPECT_EQ(timeOf([](const auto& e) { return std::holds_alternative<model::ChainReset>(e); }),
            timing::kMove + timing::kComboWindow);
}

// No shot is needed, as the opening check finds the three r in the top left corner. Each removal
// lifts the columns into the next group: three r, three g, three b, three r, then four b. The
// board has just one group at each check, so every step raises the chain by one.
TEST(ModelMatch, AFiveStepCascadeBuildsTheChainToFive) {
  Game game = drawnGame({Mode::Classic, {"rrobgb", "rbgboo", "bgbggb", "grr..r", "rog..b", "bro..o", "b.r..b", "..o..b"}});
  const Outcomes out = runToRest(game);
  EXPECT_EQ(game.chain(), 5);
  std::vector<int> combos, chain;
  for (const auto& p : points(out)) combos.push_back(p.combo);
  for (const auto& s : all<model::ChainStep>(out)) chain.push_back(s.chain);
  // The first step earns no combo; from the second on it is ten times the chain, as in 2 * 10 = 20
  // up to 5 * 10 = 50.
  EXPECT_EQ(combos, (std::vector<int>{0, 20, 30, 40, 50}));
  EXPECT_EQ(chain, (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_FALSE(game.isOver());
}

TEST(ModelMatch, TwoGroupsInOneCheckAreRemovedTogetherAndRaiseTheChainOnce) {
  Game game = drawnGame({Mode::Classic, {"rrrbbbb"}});
  const Outcomes out = runToRest(game);
  EXPECT_EQ(game.chain(), 1);
  // Both groups score with combo 0, since the chain goes up per check and not per group: 30 for
  // three r, then 50 for four b, 80 in all.
  EXPECT_EQ(points(out), (std::vector<Points>{{30, 0, 0, 30}, {50, 0, 0, 80}}));
  const auto removal = all<model::RemovalStarted>(out);
  ASSERT_EQ(removal.size(), 1u);
  EXPECT_EQ(removal[0].groups.size(), 2u);
}

TEST(ModelMatch, ASecondMatchWithinASecondSoundsEitherMatchLaterAlwaysTheFirst) {
  std::set<int> quick;
  // Only the seed differs between these games, so any change in the second match's sound comes
  // from it. Across the 24 seeds both sounds must turn up, while the first match keeps sound 1.
  for (std::uint32_t seed = 1; seed <= 24; ++seed) {
    Game game = drawnGame({Mode::Classic, kCascade, "r", {}, seed});
    runToRest(game);
    Outcomes out = game.shoot(3);
    runToRest(game, out);
    const auto removals = all<model::RemovalStarted>(out);
    ASSERT_EQ(removals.size(), 2u);
    EXPECT_EQ(removals[0].matchSound, 1);
    quick.insert(removals[1].matchSound);
  }
  EXPECT_EQ(quick, (std::set<int>{1, 2}));
}

TEST(ModelBonus, TheBonusCellFormsWhenItsGroupHasFlownIn) {
  Game game = drawnGame({Mode::Super, kSixFromAShot});
  runToRest(game);
  const Ms t0 = game.now();
  Outcomes out = game.shoot(3);
  // Stops exactly at the landing, when the check has chosen the bonus place but the cell has not
  // formed yet.
  for (auto& o : game.advance(timing::kMove)) out.push_back(o);
  const auto removal = all<model::RemovalStarted>(out);
  ASSERT_EQ(removal.size(), 1u);
  ASSERT_TRUE(removal[0].groups[0].bonusAt);
  // The bonus takes the shot's own landing place, row 3 of column 3, under the two r.
  EXPECT_EQ(*removal[0].groups[0].bonusAt, (model::Place{3, 3}));
  EXPECT_TRUE(all<model::BonusFormed>(out).empty());
  // The rows wait while it forms.
  const double progress = game.rowProgress();
  for (auto& o : game.advance(timing::kBonusFlight)) out.push_back(o);
  // Exact equality is meant: the row timer must not move at all during the flight.
  EXPECT_DOUBLE_EQ(game.rowProgress(), progress);
  const auto formed = all<model::BonusFormed>(out);
  ASSERT_EQ(formed.size(), 1u);
  EXPECT_EQ(formed[0], (model::BonusFormed{{3, 3}, "r", 6}));
  EXPECT_EQ(out.back().at - t0, timing::kMove + timing::kBonusFlight);
}

// The group is found by the opening check, so no shot marks a place. The member is picked by half
// the size, rounded down and counted from 1: 5 gives column 2, while 6 and 7 both give column 3.
TEST(ModelBonus, WithoutADroppedCellTheMemberAtHalfTheSizeBecomesTheBonus) {
  const struct {
    std::string row, after;
  } cases[] = {{"rrrrr", ".R"}, {"rrrrrr", "..R"}, {"rrrrrrr", "..R"}};
  for (const auto& c : cases) {
    Game game = drawnGame({Mode::Super, {c.row}});
    const Outcomes out = runToRest(game);
    EXPECT_EQ(picture(game)[0], c.after) << c.row;
    EXPECT_EQ(all<model::BonusFormed>(out).size(), 1u);
  }
}

TEST(ModelBonus, EachKindTakesItsCellsInOrderAndScoresThemAsBonus) {
  using P = model::Place;
  struct Case {
    const char* name;
    std::vector<std::string> board;
    P tap;
    // The order in which the effect takes its cells, compared exactly. The tapped cell has its
    // place in it too: in the middle of the cross's row, but last for the other three kinds. Empty
    // places are passed over, such as column 3 of row 2 in the ammo case.
    std::vector<P> order;
    // Follows the same 20 * n - 30 as a match, with the tapped cell counted: the cross takes 10
    // cells for 170, the ammo 4 for 50.
    int bonus;
    std::vector<std::string> after;
  } cases[] = {
      {"cross",
       {"gbgpgbg", "bgbRbgb", "...o...", "...p..."},
       {2, 4},
       {{2, 1}, {2, 2}, {2, 3}, {2, 4}, {2, 5}, {2, 6}, {2, 7}, {1, 4}, {3, 4}, {4, 4}},
       170,
       {"gbg.gbg", "", ""}},
      {"spiral at an edge", {"Bgrb", "r.ob", "g.p."}, {1, 1}, {{1, 3}, {3, 1}, {1, 2}, {2, 1}, {1, 1}}, 70,
       {"..ob", "..pb", ""}},
      {"bubble",
       {"rbrb", "brbr", "oo..", ".G.."},
       {4, 2},
       {{1, 1}, {1, 2}, {1, 3}, {1, 4}, {2, 1}, {2, 2}, {2, 3}, {2, 4}, {4, 2}},
       150,
       {"oo", "", ""}},
      {"ammo at height two", {"Obrg", "gr.b"}, {1, 1}, {{2, 1}, {2, 2}, {2, 4}, {1, 1}}, 50, {".brg", "", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Game game = drawnGame({Mode::Super, c.board});
    runToRest(game);
    ASSERT_TRUE(game.canShoot());
    Outcomes out = game.tapCell(c.tap.row, c.tap.column);
    const auto triggered = all<model::BonusTriggered>(out);
    ASSERT_EQ(triggered.size(), 1u);
    EXPECT_EQ(triggered[0].cells, c.order);
    EXPECT_FALSE(game.canShoot());  // the tap never also shoots
    runToRest(game, out);
    const auto scores = points(out);
    // A single score also shows that the cells which moved up afterwards formed no new group.
    ASSERT_EQ(scores.size(), 1u);
    EXPECT_EQ(scores[0].bonus, c.bonus);
    EXPECT_EQ(scores[0].normal, 0);
    EXPECT_EQ(picture(game), c.after);
    EXPECT_TRUE(all<model::Shot>(out).empty());
  }
}

TEST(ModelBonus, ABonusEffectHoldsTheRowsUntilItEnds) {
  Game game = drawnGame({Mode::Super, {"rgB", "gbg"}});
  runToRest(game);
  const double progress = game.rowProgress();
  Outcomes out = game.tapCell(1, 3);
  // One stagger for each of the five cells taken, plus the time one cell needs to grow and shrink.
  const Ms length = 5 * timing::kBonusStagger + timing::kBonusGrowShrink;
  // Stops one millisecond short of the end, so that the next step of 1 ms shows the points falling
  // exactly when the effect ends.
  for (auto& o : game.advance(length - 1)) out.push_back(o);
  EXPECT_DOUBLE_EQ(game.rowProgress(), progress);
  EXPECT_TRUE(points(out).empty());
  for (auto& o : game.advance(1)) out.push_back(o);
  ASSERT_EQ(points(out).size(), 1u);
  // Five cells: 20 * 5 - 30 = 70.
  EXPECT_EQ(points(out)[0].bonus, 70);
}

TEST(ModelBonus, TheXFiveForcesTheNextFiveShotsAfterTheFirst) {
  Game game = drawnGame({Mode::Super, {"P"}});
  runToRest(game);
  // The colour announced at the tap is the one that gets forced, so it is set to g to differ from
  // the r already loaded.
  ASSERT_TRUE(announce(game, "g"));
  Outcomes out = game.tapCell(1, 1);
  runToRest(game, out);
  ASSERT_EQ(points(out).size(), 1u);
  // The same formula with one cell: 20 * 1 - 30 = -10.
  EXPECT_EQ(points(out)[0].bonus, -10);  // a removal of one cell
  EXPECT_EQ(game.forcedCount(), 5);
  // Forced colours cannot be stepped.
  EXPECT_TRUE(game.tapNextColor().empty());
  std::vector<std::string> fired;
  // Starts with the count before any shot, so it ends up one entry longer than the list of fired
  // colours.
  std::vector<int> counts{game.forcedCount()};
  for (int column : {7, 1, 3, 5, 1, 3}) {  // no three of one colour ever touch
    out = game.shoot(column);
    ASSERT_FALSE(out.empty());
    fired.push_back(all<model::Shot>(out).at(0).color);
    // The r goes first, yet the count already drops to 4 with it, because a forced g moves up to
    // be fired next. It reaches 0 at the fifth shot, and the sixth still fires the last g.
    counts.push_back(all<model::Colors>(out).at(0).forced);
    runToRest(game, out);
  }
  EXPECT_EQ(fired, (std::vector<std::string>{"r", "g", "g", "g", "g", "g"}));
  EXPECT_EQ(counts, (std::vector<int>{5, 4, 3, 2, 1, 0, 0}));
}

TEST(ModelBonus, TapsDuringARemovalPassNeitherTriggerNorShoot) {
  Game game = drawnGame({Mode::Super, {"Rbb"}, "b"});
  runToRest(game);
  game.shoot(4);
  game.advance(200);  // the check has run and the removal is under way
  // An empty result means the input was refused. The later picture confirms that nothing was
  // queued: the bonus cell is still there once the three b are gone.
  EXPECT_TRUE(game.tapCell(1, 1).empty());
  EXPECT_TRUE(game.shoot(6).empty());
  runToRest(game);
  EXPECT_EQ(picture(game)[0], "R");
  Outcomes out = game.tapCell(1, 1);
  runToRest(game, out);
  EXPECT_EQ(picture(game)[0], "");
}

TEST(ModelClock, ALongChainMakesOneClockWhoseTapGivesSlowTime) {
  // Eight rows high: slowCondition is 3, so the third step of the cascade makes the clock.
  Game game = drawnGame({Mode::Super, {"rrobgb", "rbgboo", "bgbggb", "grr..r", "rog..b", "bro..o", "b.r..b", "..o..b"}});
  Outcomes out = runToRest(game);
  const auto clocks = all<model::ClockMade>(out);
  ASSERT_EQ(clocks.size(), 1u) << text(out);
  // The one clock in the grid.
  std::vector<model::Place> found;
  // The clock's place depends on how the cascade ran, so it is looked up instead of written down.
  // The colour "x" marks a clock cell.
  game.grid().visitCells([&](const CellPtr& c) {
    if (c->color == "x") found.push_back({c->row, c->column});
  });
  ASSERT_EQ(found.size(), 1u);
  ASSERT_TRUE(game.canShoot());
  out = game.tapCell(found[0].row, found[0].column);
  ASSERT_EQ(all<model::ClockUsed>(out).size(), 1u);
  // Another cell may have taken the place, so only a clock still standing there counts as a
  // failure.
  EXPECT_FALSE(game.grid().get(found[0].row, found[0].column) &&
               game.grid().get(found[0].row, found[0].column)->color == "x");
  // Slow time waits for the clock to vanish: nothing one millisecond before, started on the next.
  for (auto& o : game.advance(timing::kClockVanish - 1)) out.push_back(o);
  EXPECT_TRUE(all<model::SlowTimeStarted>(out).empty());
  for (auto& o : game.advance(1)) out.push_back(o);
  ASSERT_EQ(all<model::SlowTimeStarted>(out).size(), 1u);
  EXPECT_EQ(game.slowTime(), 15);
  EXPECT_DOUBLE_EQ(game.rowSpeedScale(), 0.25);
  runToRest(game, out);
  // A quarter of the speed: a second of slow time empties a sixty-fourth of the bar.
  const double before = game.rowProgress();
  for (auto& o : game.advance(1000)) out.push_back(o);
  // At a quarter of the speed a full bar lasts 64000 ms, which is 16000 ms at normal speed.
  EXPECT_NEAR(before - game.rowProgress(), 1000.0 / 64000, 1e-9);
  // Part of the slow time has already passed, so another full length is certain to reach its end.
  for (auto& o : game.advance(timing::kSlowTime)) out.push_back(o);
  ASSERT_EQ(all<model::SlowTimeEnded>(out).size(), 1u);
  std::vector<int> ticks;
  for (const auto& t : all<model::SlowTimeTick>(out)) ticks.push_back(t.seconds);
  // The outcomes have been gathered since the tap, so no tick is missed. There is none for 15 or
  // 0, which the start and the end stand for.
  EXPECT_EQ(ticks, (std::vector<int>{14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1}));
  EXPECT_EQ(game.slowTime(), 0);
  EXPECT_DOUBLE_EQ(game.rowSpeedScale(), 1.0);
}

TEST(ModelClock, ClassicMakesNoClockAndABonusCatchingOneLetsTheNextForm) {
  // The same cascade that makes a clock in Super mode, so here only the mode can be the reason for
  // its absence.
  Game classic = drawnGame({Mode::Classic, {"rrobgb", "rbgboo", "bgbggb", "grr..r", "rog..b", "bro..o", "b.r..b", "..o..b"}});
  EXPECT_TRUE(all<model::ClockMade>(runToRest(classic)).empty());

  // A red cross takes the clock with it: its tap starts no slow time.
  Game game = drawnGame({Mode::Super, {"Rgx"}});
  runToRest(game);
  Outcomes out = game.tapCell(1, 1);
  runToRest(game, out);
  EXPECT_EQ(picture(game)[0], "");
  EXPECT_TRUE(all<model::SlowTimeStarted>(out).empty());
}

TEST(ModelIce, EachMatchBreaksOneLayer) {
  for (int layers : {1, 2}) {
    Game game = drawnGame({Mode::Frozen, {"r"}, "r", {{1, 1, layers}}});
    runToRest(game);
    // One match more than there are layers: with 2 layers the matches score 10, 10 and 30, and
    // only the last removes the cell in column 1.
    for (int match = 1; match <= layers + 1; ++match) {
      SCOPED_TRACE(std::to_string(layers) + " layers, match " + std::to_string(match));
      Outcomes out;
      // Asking for "r" after the last shot leaves the next round with the colour its first shot
      // needs.
      ASSERT_TRUE(play(game, {{"r", 2}, {"r", 3}}, out, "r")) << text(out);
      // The board can come to rest before the ice has settled, so one more ice step is played to
      // collect that outcome.
      for (auto& o : game.advance(timing::kIceStep)) out.push_back(o);
      const auto scores = points(out);
      ASSERT_EQ(scores.size(), 1u);
      const CellPtr& cell = game.grid().get(1, 1);
      if (match <= layers) {
        ASSERT_TRUE(cell);
        // An iced cell earns nothing while it only loses a layer: 20 * 2 - 30 = 10.
        EXPECT_EQ(scores[0].normal, 10);  // the two others
        // A cell whose ice is gone may hold no value at all, which counts as 0 layers.
        EXPECT_EQ(cell->isBlocked.value_or(0), layers - match);
        const auto settled = all<model::IceSettled>(out);
        ASSERT_EQ(settled.size(), 1u);
        EXPECT_EQ(settled[0].layers, layers - match);
      } else {
        EXPECT_FALSE(cell);
        EXPECT_EQ(scores[0].normal, 30);
      }
    }
  }
}

TEST(ModelIce, AGroupAllOfIceOnlyCracksAndGoesOn) {
  Game game = drawnGame({Mode::Frozen, {"rrr"}, "r", {{1, 1, 1}, {1, 2, 1}, {1, 3, 1}}});
  const Outcomes out = runToRest(game);
  EXPECT_EQ(all<model::IceCracked>(out).size(), 3u);
  // The cracking pass gives no points but does raise the chain, so the three freed cells then
  // score 30 with the combo of a second step, 50 in all.
  EXPECT_EQ(points(out), (std::vector<Points>{{30, 0, 20, 50}}));
  EXPECT_EQ(picture(game)[0], "");
}

TEST(ModelIce, NewRowsInFrozenModeCarryIceAtAQuarterOfCells) {
  Game game(model::Config{Mode::Frozen, 3, 9, 14});
  int cells = 0, iced = 0, two = 0;
  // The rows of the opening board count too, as they come through the same outcome as later ones.
  for (const auto& o : game.opening())
    if (const auto* row = std::get_if<model::RowPushed>(&o.event))
      for (int ice : row->ice) {
        ++cells;
        iced += ice > 0;
        two += ice == 2;
      }
  // Runs until at least 108 cells have been seen. A step just longer than the row time brings on
  // the next row.
  while (cells < 9 * 12) {
    for (const auto& o : game.advance(timing::kRowTime + 1))
      if (const auto* row = std::get_if<model::RowPushed>(&o.event))
        for (int ice : row->ice) {
          ++cells;
          iced += ice > 0;
          two += ice == 2;
        }
  }
  // A quarter of 108 is 27. The wide bounds leave room for chance while still ruling out no ice or
  // ice on most cells.
  EXPECT_GT(iced, 10);
  EXPECT_LT(iced, 45);
  EXPECT_GT(two, 0);
  Game plain(model::Config{Mode::Super, 3, 9, 14});
  plain.grid().visitCells([](const CellPtr& c) { EXPECT_FALSE(c->isBlocked); });
}

TEST(ModelRestore, BonusClockAndIceCellsComeBackWorking) {
  model::Record record;
  // The last place gets ice of 0 layers, which is written to the record but must come back as a
  // cell without ice.
  record.board = drawnSnapshot({"Bxrg", "gbbp"}, {{1, 3, 2}, {1, 4, 1}, {2, 4, 0}});
  // Differs from the 5 that drawn bonus cells get, so a value reset to that number on loading
  // would be noticed.
  record.board["1"]["bonus"] = 7;
  // Row 2, column 4 on a grid 7 wide has the key (2 - 1) * 7 + 4 = 11. The check makes sure the
  // erase further down has an entry to work on.
  ASSERT_TRUE(record.board.contains("11"));
  Game game(model::Config{Mode::Frozen, 1, 7, 10}, record);
  runToRest(game);
  EXPECT_FALSE(game.grid().get(2, 4)->isBlocked);
  nlohmann::json expected = record.board;
  // The only expected difference: zero layers are not written back, while the 2 and the 1 in row 1
  // are.
  expected["11"].erase("isBlocked");
  EXPECT_EQ(game.snapshot().board, expected);
  Outcomes out = game.tapCell(1, 2);
  runToRest(game, out);
  EXPECT_EQ(all<model::SlowTimeStarted>(out).size(), 1u);
  // The b of row 2 has risen into the place the clock left, and the bonus cell is untouched for
  // the tap that follows.
  EXPECT_EQ(picture(game)[0], "Bbrg");
  out = game.tapCell(1, 1);
  EXPECT_EQ(all<model::BonusTriggered>(out).size(), 1u);
}

}  // namespace
}  // namespace tintara::modeltest
