// Bonus, clock and ice cells on real boards: forming, the five effects with
// their cells in order, the gates, clock cells, ice layers and restoring.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/BoardFixture.h"
#include "model/BonusPatterns.h"

namespace tintara {
namespace {

using coretest::BoardFixture;
using coretest::BoardSetup;
using Place = std::pair<int, int>;

BoardSetup super() { return BoardSetup{"super", 7, 10, 1}; }
BoardSetup frozen() { return BoardSetup{"frozen", 7, 10, 1}; }

// Steps frames until every given record has lost its display object, and
// returns their places (taken now) in the order in which they went.
std::vector<Place> removalOrder(BoardFixture& f, const std::vector<Place>& places) {
  // The records are looked up before the first frame and kept with their starting places, because
  // cells that survive for a while may move up and change row meanwhile.
  std::vector<std::pair<CellPtr, Place>> watched;
  for (const auto& p : places) watched.emplace_back(f.at(p.first, p.second), p);
  std::vector<Place> order;
  // The limit of 600 frames keeps a cell that never goes from hanging the test; the order then
  // comes back short and the caller's comparison fails.
  for (int frame = 0; frame < 600 && order.size() < watched.size(); ++frame) {
    f.h.frames(1);
    // Cells that go in the same frame are reported in the order of the places passed in. The reset
    // marks a cell as reported, so it is not counted again.
    for (auto& [cell, place] : watched) {
      if (cell && !ColorCell::of(*cell)) {
        order.push_back(place);
        cell.reset();
      }
    }
  }
  return order;
}

std::vector<Place> filledPlaces(BoardFixture& f) {
  std::vector<Place> out;
  f.board->colorBoard.visitCells([&](const CellPtr& c) { out.emplace_back(c->row, c->column); });
  return out;
}

// --- forming bonus cells -------------------------------------------------------

// The shot into column 3 lands in row 3 and joins 6 reds.
const std::vector<std::string> kSixFromAShot = {"ggrg", "bbrb", "rr.r"};

// The reds are two in column 3, two to the left of the landing place and one to its right; the
// shot is the sixth.
TEST(BoardBonus, AGroupOfSixFromAShotLeavesTheShotAsABonusCell) {
  BoardFixture f(super());
  ASSERT_TRUE(f.setGrid(kSixFromAShot));
  // With the chain at 0 this match is its first link, which earns no combo points.
  f.board->chainCombo = 0;
  f.shootColor("r", 3);
  // By now the shot has landed and the match is found. Only the five other members announce a
  // start, since the sixth stays as the bonus cell.
  f.h.advance(150);
  const CellPtr shot = f.at(3, 3);
  ASSERT_TRUE(shot);
  ASSERT_TRUE(shot->bonus);
  EXPECT_EQ(*shot->bonus, 6);
  EXPECT_EQ(f.countEvents("startGetBonus"), 5);
  for (const auto& e : f.eventsNamed("startGetBonus")) {
    EXPECT_EQ(e["bonus"], 6);
    EXPECT_EQ(e["color"], "r");
  }
  EXPECT_EQ(f.countEvents("getBonus"), 0);  // the others are still flying
  f.h.advance(300);
  const auto got = f.eventsNamed("getBonus");
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0]["bonus"], 6);
  EXPECT_EQ(got[0]["color"], "r");
  EXPECT_DOUBLE_EQ(got[0]["x"].get<double>(), f.board->boardToScreen(3, 3).x);
  EXPECT_EQ(f.countSounds("bonus_appear"), 1);
  // All six members count, although one stays: 20 * 6 - 30 = 90.
  EXPECT_EQ(f.scores(), (std::vector<coretest::Scored>{{90, 0, 0, 90}}));
  ASSERT_TRUE(f.settle());
  // A capital letter is a bonus cell. Once the two reds above it are gone, it rises in column 3
  // from row 3 to row 1.
  EXPECT_EQ(f.picture()[0], "ggRg...");
  EXPECT_EQ(f.picture()[1], "bb.b...");
  auto object = ColorCell::of(*shot);
  ASSERT_TRUE(object);
  EXPECT_TRUE(object->isTouchable());
  EXPECT_TRUE(object->getDisplayState("bonus")->isVisible());
  EXPECT_EQ(f.gridFault(true), "");
}

// The member is half the size rounded down, counted from 1: 5 gives 2, while 6 and 7 both give 3.
TEST(BoardBonus, WithoutADroppedCellTheMemberAtHalfTheSizeBecomesTheBonus) {
  struct Case {
    std::string row;
    std::string after;
  } cases[] = {
      {"rrrrr..", ".R....."},   // 5: the 2nd member
      {"rrrrrr.", "..R...."},   // 6: the 3rd
      {"rrrrrrr", "..R...."},   // 7: the 3rd
  };
  for (const auto& c : cases) {
    BoardFixture f(super());
    // The row goes straight into the board with its match still in it, so the group is found
    // without a shot and has no dropped cell to prefer.
    f.board->initGameBoard(f.snapshot({c.row}));
    ASSERT_TRUE(f.settle());
    EXPECT_EQ(f.picture()[0], c.after) << c.row;
    EXPECT_EQ(f.countEvents("getBonus"), 1);
  }
}

TEST(BoardBonus, ClassicAndFrozenRemoveBigGroupsWhole) {
  for (const char* mode : {"classic", "frozen"}) {
    BoardFixture f(BoardSetup{mode, 7, 10, 1});
    ASSERT_TRUE(f.setGrid(kSixFromAShot));
    f.shootColor("r", 3);
    ASSERT_TRUE(f.settle());
    // Column 3 is empty, so the shot went with the rest of its group; in super mode a bonus cell
    // would stand there.
    EXPECT_EQ(f.picture()[0], "gg.g...") << mode;
    EXPECT_EQ(f.countEvents("startGetBonus"), 0);
    ASSERT_EQ(f.countEvents("onScore"), 1);
    EXPECT_EQ(f.eventsNamed("onScore")[0]["normal"], 90);
  }
}

// --- triggering --------------------------------------------------------------------

struct EffectRun {
  std::vector<Place> order;
  engine::Json score;
};

// Taps the bonus cell at (row, column) and follows the effect to rest.
EffectRun trigger(BoardFixture& f, int row, int column) {
  // The places are read before the tap and the log is cleared, so that the order and the events
  // belong to this effect alone.
  const std::vector<Place> before = filledPlaces(f);
  f.clearLog();
  f.tapCell(row, column);
  EffectRun run;
  run.order = removalOrder(f, before);
  EXPECT_TRUE(f.settle());
  const auto scores = f.eventsNamed("onScore");
  // One effect must score once, as a whole. If no score came, run.score stays null and the
  // caller's checks on it fail too.
  EXPECT_EQ(scores.size(), 1u);
  if (!scores.empty()) run.score = scores[0];
  return run;
}

TEST(BoardBonus, TheCrossTakesItsRowThenItsColumn) {
  BoardFixture f(super());
  ASSERT_TRUE(f.setGrid({"gbgpgbg", "bgbRbgb", "...o...", "...p..."}));
  const EffectRun run = trigger(f, 2, 4);
  // The row is taken from left to right with the bonus cell in its turn, then the column from the
  // top down without taking (2, 4) again. That makes 10 cells, worth 20 * 10 - 30 = 170.
  const std::vector<Place> expected = {{2, 1}, {2, 2}, {2, 3}, {2, 4}, {2, 5}, {2, 6}, {2, 7}, {1, 4}, {3, 4}, {4, 4}};
  EXPECT_EQ(run.order, expected);
  EXPECT_EQ(run.score["bonus"], 170);
  EXPECT_EQ(run.score["normal"], 0);
  EXPECT_EQ(run.score["combo"], 0);
  EXPECT_EQ(f.picture()[0], "gbg.gbg");
  EXPECT_EQ(f.picture()[1], ".......");
  // Its announcements: the effect, two "bonus_appear", "match_2", held timers.
  const auto effect = f.eventsNamed("scoreEffect");
  ASSERT_EQ(effect.size(), 1u);
  EXPECT_EQ(effect[0]["type"], "bonus");
  EXPECT_EQ(effect[0]["id"], "r");
  EXPECT_EQ(f.countSounds("bonus_appear"), 2);
  EXPECT_EQ(f.countSounds("match_2"), 1);
  ASSERT_EQ(f.countEvents("onPause"), 1);
  EXPECT_EQ(f.eventsNamed("onPause")[0]["type"], "bonusRemove");
  ASSERT_EQ(f.countEvents("onResume"), 1);
  EXPECT_EQ(f.eventsNamed("onResume")[0]["type"], "bonusRemove");
  EXPECT_EQ(f.countSounds("shot"), 0);  // the tap never also shoots
  // The gate for bonus taps must be open again at rest, or no later bonus cell could be triggered.
  EXPECT_TRUE(f.board->isOpenBonus);
  EXPECT_EQ(f.gridFault(true), "");
}

TEST(BoardBonus, TheSpiralAtAnEdgeTakesOnlyFilledPlacesInside) {
  BoardFixture f(super());
  ASSERT_TRUE(f.setGrid({"Bgrb", "r.ob", "g.p."}));
  const EffectRun run = trigger(f, 1, 1);
  // Of the thirteen places around (1, 1) only six lie on the board, and (2, 2) is empty. The five
  // left go from the outside in, with the bonus cell last, and score 20 * 5 - 30 = 70.
  const std::vector<Place> expected = {{1, 3}, {3, 1}, {1, 2}, {2, 1}, {1, 1}};
  EXPECT_EQ(run.order, expected);
  EXPECT_EQ(run.score["bonus"], 70);
  // The cells at (1, 4), (2, 3), (2, 4) and (3, 3) are three or more steps away and stay; column 3
  // closes up by one row.
  EXPECT_EQ(f.picture()[0], "..ob...");
  EXPECT_EQ(f.picture()[1], "..pb...");
}

TEST(BoardBonus, TheBubbleTakesTheTopTwoRowsThenALowerBonusCell) {
  BoardFixture f(super());
  ASSERT_TRUE(f.setGrid({"rbrb", "brbr", "oo..", ".G.."}));
  const EffectRun run = trigger(f, 4, 2);
  // The bonus cell in row 4 lies outside the two rows, so it is added at the end: 8 + 1 = 9 cells,
  // worth 150. The two oranges of row 3 then rise to row 1.
  const std::vector<Place> expected = {{1, 1}, {1, 2}, {1, 3}, {1, 4}, {2, 1}, {2, 2}, {2, 3}, {2, 4}, {4, 2}};
  EXPECT_EQ(run.order, expected);
  EXPECT_EQ(run.score["bonus"], 150);
  EXPECT_EQ(f.picture()[0], "oo.....");
  EXPECT_EQ(f.picture()[1], ".......");
}

TEST(BoardBonus, TheAmmoAtHeightTwoDropsTheLowestRowAndResetsTheChain) {
  BoardFixture f(super());
  ASSERT_TRUE(f.setGrid({"Obrg", "gr.b"}));
  // A chain above 0 is needed to show the reset, which has to happen within the tap itself, before
  // any frame runs.
  f.board->chainCombo = 3;
  const std::vector<Place> before = filledPlaces(f);
  f.clearLog();
  f.tapCell(1, 1);
  EXPECT_EQ(f.board->chainCombo, 0);
  const auto spark = f.eventsNamed("playSpark");
  ASSERT_EQ(spark.size(), 1u);
  EXPECT_DOUBLE_EQ(spark[0]["y"].get<double>(), 86);  // the top edge of row 2
  ASSERT_EQ(f.countEvents("onPause"), 1);
  EXPECT_EQ(f.eventsNamed("onPause")[0]["type"], "bonusDrop");
  std::vector<Place> gone = removalOrder(f, before);
  // Only the set of cells matters here, so it is sorted; the order of collection is pinned by the
  // next test. Three cells of row 2 and the bonus cell make 4, worth 50.
  std::sort(gone.begin(), gone.end());
  EXPECT_EQ(gone, (std::vector<Place>{{1, 1}, {2, 1}, {2, 2}, {2, 4}}));
  ASSERT_TRUE(f.settle());
  ASSERT_EQ(f.countEvents("onScore"), 1);
  EXPECT_EQ(f.eventsNamed("onScore")[0]["bonus"], 50);
  EXPECT_EQ(f.eventsNamed("onResume")[0]["type"], "bonusDrop");
  EXPECT_EQ(f.picture()[0], ".brg...");
  EXPECT_EQ(f.picture()[1], ".......");
}

TEST(BoardBonus, TheAmmoOrderIsTheLowestRowFirstThenTheBonusCell) {
  // This goes to the collecting function directly, with no animation in between, so the list shows
  // the order exactly as it was built.
  ColorBoard grid(3, 6);
  const std::vector<std::string> rows = {"ogb", "bgr", "rbg", "gr."};
  // set takes the row first and makeCell the column first. Both must name the same place, because
  // the order below is read back from the records.
  for (int r = 1; r <= 4; ++r)
    for (int c = 1; c <= 3; ++c)
      if (rows[r - 1][c - 1] != '.') grid.set(r, c, makeCell(std::string(1, rows[r - 1][c - 1]), c, r));
  const BonusCollection taken = collectBonusCells(grid, "o", 1, 1);
  std::vector<Place> order;
  for (const auto& cell : taken.cells) order.emplace_back(cell->row, cell->column);
  // With a height of four the three lowest rows are taken, from the bottom up and from left to
  // right; (4, 3) is empty and skipped. The rest of row 1 stays, and the spark row is the highest
  // row taken, 2.
  const std::vector<Place> expected = {{4, 1}, {4, 2}, {3, 1}, {3, 2}, {3, 3}, {2, 1}, {2, 2}, {2, 3}, {1, 1}};
  EXPECT_EQ(order, expected);
  EXPECT_EQ(taken.sparkRow, 2);
}

TEST(BoardBonus, TheXFiveForcesTheNextFiveShotsAfterTheFirst) {
  BoardFixture f(super());
  ASSERT_TRUE(f.setGrid({"P"}));
  // The colour in hand and the next one are set apart, to show which of them the effect forces: it
  // is the next one, green.
  f.board->changeColor("r");
  f.board->nextColor = "g";
  f.clearLog();
  f.tapCell(1, 1);
  ASSERT_TRUE(f.settle());
  ASSERT_EQ(f.countEvents("onScore"), 1);
  EXPECT_EQ(f.eventsNamed("onScore")[0]["bonus"], -10);  // a removal of one cell
  EXPECT_EQ(f.board->forcedCount, 5);
  EXPECT_EQ(f.board->forcedColor, "g");
  // The tap itself announces the count 5 once; the loop below adds one entry per shot.
  std::vector<int> counts;
  for (const auto& e : f.eventsNamed("nextColor")) {
    EXPECT_EQ(e["color"], "g");
    counts.push_back(e["count"].get<int>());
  }
  std::vector<std::string> fired;
  const int columns[] = {7, 1, 3, 5, 1, 3};  // no three of one colour ever touch
  for (int column : columns) {
    f.shoot(column);
    // The shot is in the grid as soon as it is fired, so the lowest filled row of its column is
    // the shot itself.
    fired.push_back(f.at(f.board->colorBoard.getColumnHeight(column), column)->color);
    counts.push_back(f.eventsNamed("nextColor").back()["count"].get<int>());
    ASSERT_TRUE(f.settle());
  }
  // The red already in hand goes first, then five greens. The count falls from 5 to 0 over five
  // shots and stays at 0 on the sixth.
  EXPECT_EQ(fired, (std::vector<std::string>{"r", "g", "g", "g", "g", "g"}));
  EXPECT_EQ(counts, (std::vector<int>{5, 4, 3, 2, 1, 0, 0}));
}

TEST(BoardBonus, TapsDuringARemovalPassNeitherTriggerNorShoot) {
  BoardFixture f(super());
  ASSERT_TRUE(f.setGrid({"Rbb"}));
  // The third blue completes a group next to the bonus cell, which starts a removal without
  // touching that cell.
  f.shootColor("b", 4);
  f.h.advance(200);  // the check runs and the removal is under way
  ASSERT_FALSE(f.board->isOpenFire);
  f.clearLog();
  f.tapCell(1, 1);
  f.shoot(6);
  EXPECT_EQ(f.countEvents("scoreEffect"), 0);
  EXPECT_EQ(f.countSounds("bonus_appear"), 0);
  EXPECT_EQ(f.countSounds("shot"), 0);
  ASSERT_TRUE(f.settle());
  // Neither input was stored for later: the bonus cell is still there and column 6 is empty.
  EXPECT_EQ(f.picture()[0], "R......");
  // At rest the same tap works.
  f.tapCell(1, 1);
  ASSERT_TRUE(f.settle());
  EXPECT_EQ(f.picture()[0], ".......");
}

// --- clock cells ---------------------------------------------------------------------

TEST(BoardClock, AtChainFiveTheFirstMemberBecomesAClockAndOnlyOnce) {
  BoardFixture f(super());
  ASSERT_TRUE(f.setGrid({"rr.bb"}));
  // One row on a ten-row board asks for the longest chain, 5.
  ASSERT_EQ(f.board->slowCondition, 5);
  // This match adds one link, so the chain reaches 5 exactly.
  f.board->chainCombo = 4;
  f.shootColor("r", 3);
  ASSERT_TRUE(f.settle());
  // The clock takes the first member's place at (1, 1), not that of the shot in column 3.
  EXPECT_EQ(f.picture()[0], "x..bb..");
  EXPECT_TRUE(f.board->comboBonus);
  const CellPtr clock = f.at(1, 1);
  EXPECT_FALSE(clock->bonus);
  EXPECT_TRUE(ColorCell::of(*clock)->isTouchable());
  auto scores = f.eventsNamed("onScore");
  ASSERT_EQ(scores.size(), 1u);
  // The member turned into a clock is not counted: 20 * 2 - 30 = 10, and the fifth link gives 10 *
  // 5 = 50.
  EXPECT_EQ(scores[0]["normal"], 10);  // two cells removed
  EXPECT_EQ(scores[0]["combo"], 50);

  // A second long chain while the clock exists makes no second clock.
  f.board->chainCombo = 6;
  f.shootColor("b", 6);
  ASSERT_TRUE(f.settle());
  EXPECT_EQ(f.picture()[0], "x......");

  // Its tap removes it at once, and slow time is asked for when it has vanished.
  f.clearLog();
  f.tapCell(1, 1);
  // The record leaves the grid within the tap, while its display object still plays the vanishing;
  // the request comes between 300 and 450 ms later.
  EXPECT_FALSE(f.at(1, 1));
  EXPECT_EQ(f.countSounds("shot"), 0);
  f.h.advance(300);
  EXPECT_EQ(f.countEvents("onSlow"), 0);
  f.h.advance(150);
  EXPECT_EQ(f.countEvents("onSlow"), 1);
  ASSERT_TRUE(f.settle());
  EXPECT_TRUE(f.board->isOpenCombo);
  EXPECT_TRUE(f.board->comboBonus);  // until slow time ends
  // This takes the place of the end of slow time. While the flag is set, a chain of 5 would make
  // no new clock.
  f.board->setComboBonus(false);
  ASSERT_TRUE(f.setGrid({"gg"}));
  f.board->comboTimer->stop();  // the chain of the blue group would end on its own
  f.board->chainCombo = 4;
  f.shootColor("g", 3);
  ASSERT_TRUE(f.settle());
  EXPECT_EQ(f.picture()[0], "x......");
}

TEST(BoardClock, ClassicMakesNoClockAndABonusEffectCatchingOneFreesTheNext) {
  BoardFixture classic;
  ASSERT_TRUE(classic.setGrid({"rr"}));
  // The chain becomes 9, past the highest condition of 5, so the mode alone keeps the clock from
  // forming.
  classic.board->chainCombo = 8;
  classic.shootColor("r", 3);
  ASSERT_TRUE(classic.settle());
  EXPECT_EQ(classic.picture()[0], ".......");

  BoardFixture f(super());
  engine::Json snap = f.snapshot({"Pgx"});
  f.entry(snap, 1, 1)["color"] = "r";  // a red bonus: the cross takes the clock too
  ASSERT_TRUE(f.restore(snap));
  // Restoring a grid that holds a clock must raise the flag, or a second clock could form beside
  // it.
  ASSERT_TRUE(f.board->comboBonus);
  f.tapCell(1, 1);
  // The flag drops within the tap, before the clock has vanished. The clock was caught, not
  // tapped, so no slow time follows.
  EXPECT_FALSE(f.board->comboBonus);
  ASSERT_TRUE(f.settle());
  EXPECT_EQ(f.picture()[0], ".......");
  EXPECT_EQ(f.countEvents("onSlow"), 0);
}

// --- ice -------------------------------------------------------------------------------

TEST(BoardIce, EachMatchBreaksOneLayer) {
  for (int layers : {1, 2}) {
    BoardFixture f(frozen());
    engine::Json snap = f.snapshot({"r"});
    f.entry(snap, 1, 1)["isBlocked"] = layers;
    ASSERT_TRUE(f.restore(snap));
    const CellPtr ice = f.at(1, 1);
    ASSERT_TRUE(ColorCell::iceOf(*ice));
    // There is one match for each layer and a last one that removes the cell. The two shots beside
    // it go each time, so every round starts from the same grid.
    for (int match = 1; match <= layers + 1; ++match) {
      f.clearLog();
      f.shootColor("r", 2);
      ASSERT_TRUE(f.settle());
      f.shootColor("r", 3);
      ASSERT_TRUE(f.settle());
      ASSERT_EQ(f.countEvents("onScore"), 1);
      EXPECT_EQ(f.countSounds("ice_crack"), match <= layers ? 1 : 0) << "a crack sounds; a plain match does not";
      if (match <= layers) {
        // Comparing the record itself shows that the iced cell stayed in place and was not
        // replaced by a new one.
        EXPECT_EQ(f.at(1, 1), ice) << layers << " layers, match " << match;
        EXPECT_EQ(f.eventsNamed("onScore")[0]["normal"], 10);  // the two others
        const int left = layers - match;
        if (left > 0) {
          EXPECT_EQ(*ice->isBlocked, left);
          ASSERT_TRUE(ColorCell::iceOf(*ice));
          EXPECT_TRUE(ColorCell::iceOf(*ice)->getDisplayState("ice2")->isVisible());
        } else {
          // When the last layer breaks, the field is emptied rather than left at 0, and the
          // overlay goes with it.
          EXPECT_FALSE(ice->isBlocked);
          EXPECT_FALSE(ColorCell::iceOf(*ice));
        }
      } else {
        EXPECT_FALSE(f.at(1, 1)) << layers << " layers";
        EXPECT_EQ(f.eventsNamed("onScore")[0]["normal"], 30);
      }
    }
  }
}

TEST(BoardIce, AGroupAllOfIceOnlyCracksAndGoesOn) {
  BoardFixture f(frozen());
  engine::Json snap = f.snapshot({"rrr"});
  for (int c = 1; c <= 3; ++c) f.entry(snap, 1, c)["isBlocked"] = 1;
  f.board->initGameBoard(snap);
  ASSERT_TRUE(f.settle());
  EXPECT_EQ(f.countSounds("ice_crack"), 1) << "three cracks in one pass sound once";
  // The crack pass removes and scores nothing; the next pass finds the
  // cracked cells again, without ice now, and removes them.
  const auto scores = f.eventsNamed("onScore");
  ASSERT_EQ(scores.size(), 1u);
  EXPECT_EQ(scores[0]["normal"], 30);
  // The crack pass still counts as a link, so the removal is the second one: 10 * 2 = 20.
  EXPECT_EQ(scores[0]["combo"], 20);
  EXPECT_EQ(f.picture()[0], ".......");
}

TEST(BoardIce, NewRowsInFrozenModeCarryIceAtAQuarterOfCells) {
  BoardFixture f(BoardSetup{"frozen", 9, 14, 3});
  int cells = 0, iced = 0, two = 0;
  for (int i = 0; i < 12; ++i) {
    f.board->createRandomCells();
    ASSERT_TRUE(f.settle());
  }
  // A quarter of 108 cells is 27, so the limits of 10 and 45 leave wide room for chance. The exact
  // cell count also shows that no new row made a match, since a removal would lower it.
  f.board->colorBoard.visitCells([&](const CellPtr& c) {
    ++cells;
    if (c->isBlocked) {
      ++iced;
      two += *c->isBlocked == 2;
      auto ice = ColorCell::iceOf(*c);
      // A failed ASSERT leaves only this lambda, for this one cell; the visit goes on.
      ASSERT_TRUE(ice);
      EXPECT_TRUE(ice->getDisplayState(*c->isBlocked == 2 ? "ice1" : "ice2")->isVisible());
    }
  });
  EXPECT_EQ(cells, 9 * 12);
  EXPECT_GT(iced, 10);
  EXPECT_LT(iced, 45);
  EXPECT_GT(two, 0);
  // This board is in super mode, whose new rows must carry no ice.
  BoardFixture classic(BoardSetup{"super", 9, 14, 3});
  classic.board->createRandomCells();
  ASSERT_TRUE(classic.settle());
  classic.board->colorBoard.visitCells([](const CellPtr& c) { EXPECT_FALSE(c->isBlocked); });
}

// --- restoring ---------------------------------------------------------------------------

TEST(BoardRestore, BonusClockAndIceCellsComeBackWorking) {
  BoardFixture f(frozen());
  engine::Json snap = f.snapshot({"Bxrg", "gbbp"});
  // A size other than the one the snapshot gives by default would be lost if restoring rebuilt the
  // bonus from the letter; the comparison below checks the saved number.
  f.entry(snap, 1, 1)["bonus"] = 7;
  f.entry(snap, 1, 3)["isBlocked"] = 2;
  f.entry(snap, 1, 4)["isBlocked"] = 1;
  f.entry(snap, 2, 4)["isBlocked"] = 0;  // saved while its last layer broke
  ASSERT_TRUE(f.restore(snap));
  EXPECT_TRUE(f.board->comboBonus);
  auto bonus = ColorCell::of(*f.at(1, 1));
  EXPECT_TRUE(bonus->isTouchable());
  EXPECT_TRUE(bonus->getDisplayState("bonus")->isVisible());
  EXPECT_TRUE(ColorCell::of(*f.at(1, 2))->getDisplayState("combo")->isVisible());
  EXPECT_TRUE(ColorCell::iceOf(*f.at(1, 3))->getDisplayState("ice1")->isVisible());
  EXPECT_TRUE(ColorCell::iceOf(*f.at(1, 4))->getDisplayState("ice2")->isVisible());
  EXPECT_FALSE(ColorCell::iceOf(*f.at(2, 4)));
  // A saved 0 means no ice at all: no overlay and an empty field.
  EXPECT_FALSE(f.at(2, 4)->isBlocked);
  // The saved fields come back as they were (the broken layer as no ice).
  engine::Json again = f.board->colorBoard.getData();
  // The expected data drops the 0, because a cell without ice writes no such field.
  f.entry(snap, 2, 4).erase("isBlocked");
  EXPECT_EQ(again, snap);

  // The clock works.
  f.tapCell(1, 2);
  ASSERT_TRUE(f.settle());
  EXPECT_EQ(f.countEvents("onSlow"), 1);
  EXPECT_EQ(f.countSounds("clock_tap"), 1);
  // The blue of row 2 moved up into the clock's place, and the bonus cell was left alone.
  EXPECT_EQ(f.picture()[0], "Bbrg...");
  // The bonus works too, even with bonus cells off.
  f.clearLog();
  f.tapCell(1, 1);
  ASSERT_TRUE(f.settle());
  EXPECT_EQ(f.countEvents("scoreEffect"), 1);
  EXPECT_EQ(f.gridFault(true), "");
}

}  // namespace
}  // namespace tintara
