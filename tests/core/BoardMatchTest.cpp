// The board check on real boards: removal and its sounds, scoring, the chain
// combo and its timer, slowCondition, new rows and game over.
#include <gtest/gtest.h>

#include <set>

#include "core/BoardFixture.h"
#include "model/RowSearch.h"

namespace tintara {
namespace {

using coretest::BoardFixture;
using coretest::BoardSetup;

TEST(BoardMatch, AGroupOfThreeAtChainZero) {
  BoardFixture f;
  ASSERT_TRUE(f.setGrid({"rr.g", "gb.b"}));
  f.shootColor("r", 3);
  ASSERT_TRUE(f.settle());
  EXPECT_EQ(f.picture()[0], "gb.g...");
  EXPECT_EQ(f.picture()[1], "...b...");
  EXPECT_EQ(f.board->chainCombo, 1);
  EXPECT_EQ(f.countEvents("scoreEffect"), 0);
  EXPECT_EQ(f.countSounds("clink"), 0);
  EXPECT_EQ(f.countSounds("match_1"), 1);
  EXPECT_EQ(f.countSounds("match_2"), 0);
  EXPECT_EQ(f.scores(), (std::vector<coretest::Scored>{{30, 0, 0, 30}}));
  EXPECT_EQ(f.board->score, 30);
  EXPECT_EQ(f.gridFault(true), "");
}

TEST(BoardMatch, RemovalLightsTheCellsForTwoHundredMsBeforeTheyGo) {
  BoardFixture f;
  ASSERT_TRUE(f.setGrid({"rr"}));
  f.shootColor("r", 3);
  f.h.advance(150);  // the shot arrives and the check runs
  const CellPtr first = f.at(1, 1);
  ASSERT_TRUE(first->locked);
  EXPECT_FALSE(f.board->isOpenFire);
  f.h.advance(150);
  EXPECT_TRUE(ColorCell::of(*first));
  EXPECT_EQ(f.countEvents("onScore"), 0);
  f.h.advance(100);
  EXPECT_FALSE(ColorCell::of(*first));
  EXPECT_EQ(f.countEvents("onScore"), 1);
}

// Row 2 goes, and the green of row 3 rises into a group with the two above.
const std::vector<std::string> kCascade = {"ggp", "rr.", "og."};

TEST(BoardMatch, ACascadeRaisesTheChainToTwo) {
  BoardFixture f;
  ASSERT_TRUE(f.setGrid(kCascade));
  f.shootColor("r", 3);
  ASSERT_TRUE(f.settle());
  EXPECT_EQ(f.board->chainCombo, 2);
  const auto effects = f.eventsNamed("scoreEffect");
  ASSERT_EQ(effects.size(), 1u);
  EXPECT_EQ(effects[0]["type"], "combo");
  EXPECT_EQ(effects[0]["id"], 2);
  // At the place of the first member of the first group, (1,1).
  EXPECT_DOUBLE_EQ(effects[0]["x"].get<double>(), f.board->boardToScreen(1, 1).x);
  EXPECT_DOUBLE_EQ(effects[0]["y"].get<double>(), f.board->boardToScreen(1, 1).y);
  EXPECT_EQ(f.countSounds("clink"), 1);
  EXPECT_EQ(f.scores(), (std::vector<coretest::Scored>{{30, 0, 0, 30}, {30, 0, 20, 80}}));
  EXPECT_EQ(f.picture()[0], "o.p....");
  EXPECT_EQ(f.gridFault(true), "");
}

TEST(BoardMatch, AFiveStepCascadeBuildsTheChainToFive) {
  BoardFixture f;
  f.board->initGameBoard(f.snapshot({"rrobgb", "rbgboo", "bgbggb", "grr..r", "rog..b", "bro..o", "b.r..b", "..o..b"}));
  ASSERT_TRUE(f.settle());
  EXPECT_EQ(f.board->chainCombo, 5);
  std::vector<int> combos, ids;
  for (const auto& s : f.eventsNamed("onScore")) combos.push_back(s["combo"].get<int>());
  for (const auto& e : f.eventsNamed("scoreEffect")) ids.push_back(e["id"].get<int>());
  EXPECT_EQ(combos, (std::vector<int>{0, 20, 30, 40, 50}));
  EXPECT_EQ(ids, (std::vector<int>{2, 3, 4, 5}));
  EXPECT_EQ(f.countSounds("clink"), 4);
  EXPECT_EQ(f.countEvents("gameOver"), 0);
  EXPECT_EQ(f.gridFault(true), "");
}

TEST(BoardMatch, ASecondMatchWithinASecondSoundsEitherMatchLaterAlwaysTheFirst) {
  std::set<std::string> quick;
  for (std::uint32_t seed = 1; seed <= 24; ++seed) {
    BoardFixture f(BoardSetup{"classic", 7, 10, seed});
    ASSERT_TRUE(f.setGrid(kCascade));
    f.shootColor("r", 3);
    ASSERT_TRUE(f.settle());
    ASSERT_EQ(f.sounds.size(), 4u);  // shot, match, clink, match
    EXPECT_EQ(f.sounds[1], "match_1");
    quick.insert(f.sounds[3]);
  }
  EXPECT_EQ(quick, (std::set<std::string>{"match_1", "match_2"}));

  // After a longer pause the sound is always "match_1".
  BoardFixture f;
  for (int i = 0; i < 12; ++i) {
    ASSERT_TRUE(f.setGrid({"rr"}));
    f.shootColor("r", 3);
    ASSERT_TRUE(f.settle());
    EXPECT_EQ(f.countSounds("match_1"), 1) << i;
    EXPECT_EQ(f.countSounds("match_2"), 0) << i;
    f.h.advance(1001);
  }
}

TEST(BoardMatch, TwoGroupsInOneCheckAreRemovedTogetherAndRaiseTheChainOnce) {
  BoardFixture f;
  f.board->chainCombo = 2;  // a chain that goes on: both groups get its combo part
  f.board->initGameBoard(f.snapshot({"rrrbbbb"}));
  ASSERT_TRUE(f.settle());
  EXPECT_EQ(f.board->chainCombo, 3);
  EXPECT_EQ(f.countSounds("match_1") + f.countSounds("match_2"), 1);
  EXPECT_EQ(f.scores(), (std::vector<coretest::Scored>{{30, 0, 30, 60}, {50, 0, 30, 140}}));
  EXPECT_EQ(f.countEvents("scoreEffect"), 1);
  EXPECT_EQ(f.picture()[0], ".......");
}

TEST(BoardMatch, TheTextPositionIsTheCentreOfTheGroupShiftedByHalfACell) {
  BoardFixture f;
  f.board->initGameBoard(f.snapshot({"r..", "r..", "rbb"}));
  ASSERT_TRUE(f.settle());
  const auto scores = f.eventsNamed("onScore");
  ASSERT_EQ(scores.size(), 1u);
  EXPECT_DOUBLE_EQ(scores[0]["x"].get<double>(), f.board->boardToScreen(2, 1).x + 43);
  EXPECT_DOUBLE_EQ(scores[0]["y"].get<double>(), f.board->boardToScreen(2, 1).y + 43);
}

TEST(BoardMatch, ADeadShotResetsTheChainAtOnce) {
  BoardFixture f;
  ASSERT_TRUE(f.setGrid({"g"}));
  f.board->chainCombo = 3;
  f.shootColor("r", 5);
  f.h.advance(150);  // the shot arrives and its check finds nothing
  EXPECT_EQ(f.board->chainCombo, 0);
  EXPECT_TRUE(f.board->isOpenFire);
}

TEST(BoardMatch, TheChainFallsAThousandMsAfterTheLastSuccessfulCheck) {
  BoardFixture f;
  ASSERT_TRUE(f.setGrid({"rr"}));
  f.shootColor("r", 3);
  f.h.advance(150);  // the check that finds the group
  ASSERT_EQ(f.board->chainCombo, 1);
  ASSERT_EQ(f.board->comboTimer->state(), TimerState::Running);
  f.h.advance(980);
  EXPECT_EQ(f.board->chainCombo, 1);  // the removal pass's own empty check keeps it
  f.h.advance(40);
  EXPECT_EQ(f.board->chainCombo, 0);
}

TEST(BoardMatch, AQuickSecondShotGoesOnWithTheChain) {
  BoardFixture f;
  ASSERT_TRUE(f.setGrid({"rr.bb"}));
  f.shootColor("r", 3);
  ASSERT_TRUE(f.settle());  // about 500 ms
  f.shootColor("b", 6);
  ASSERT_TRUE(f.settle());
  EXPECT_EQ(f.board->chainCombo, 2);
  const auto scores = f.eventsNamed("onScore");
  ASSERT_EQ(scores.size(), 2u);
  EXPECT_EQ(scores[1]["combo"], 20);
}

TEST(BoardMatch, SlowConditionFollowsTheBoardHeight) {
  struct Case {
    int height, slowCondition;
  } cases[] = {{10, 3}, {7, 3}, {6, 4}, {5, 5}, {1, 5}, {0, 5}};
  for (const auto& c : cases) {
    BoardFixture f;
    std::vector<std::string> rows;
    for (int r = 0; r < c.height; ++r) rows.push_back(r % 2 ? "g" : "b");
    f.board->initGameBoard(f.snapshot(rows));
    f.settle();
    EXPECT_EQ(f.board->slowCondition, c.slowCondition) << c.height;
  }
}

TEST(BoardMatch, TheHeightForSlowConditionStillCountsCellsAboutToGo) {
  BoardFixture f;
  // Seven cells high, of which the bottom three are a group.
  f.board->initGameBoard(f.snapshot({"b", "g", "b", "g", "r", "r", "r"}));
  f.h.advance(150);  // the check that finds the group
  EXPECT_EQ(f.board->slowCondition, 3);
  ASSERT_TRUE(f.settle());
  EXPECT_EQ(f.board->slowCondition, 5);
}

TEST(BoardGameOver, AShotThatFillsAColumnWithoutAGroupEndsTheGame) {
  BoardFixture f;
  ASSERT_TRUE(f.setGrid({"g", "b", "g", "b", "g", "b", "g", "b", "g"}));
  f.board->setScore(120);
  f.shootColor("r", 1);
  ASSERT_TRUE(f.settle());
  const auto over = f.eventsNamed("gameOver");
  ASSERT_EQ(over.size(), 1u);
  EXPECT_EQ(over[0]["score"], 120);
  EXPECT_EQ(f.board->score, 0);
  EXPECT_FALSE(f.board->currentBottomLine->isVisible());
  EXPECT_EQ(f.board->comboTimer->state(), TimerState::Stopped);
  // The full board takes no more shots.
  f.clearLog();
  f.shoot(2);
  EXPECT_EQ(f.countSounds("shot"), 0);
  EXPECT_EQ(f.countEvents("gameOver"), 0);
}

TEST(BoardGameOver, AFullColumnThatMakesAGroupPlaysOnUntilACheckFindsNothing) {
  BoardFixture f;
  ASSERT_TRUE(f.setGrid({"g", "b", "g", "b", "g", "b", "g", "r", "r"}));
  f.shootColor("r", 1);
  ASSERT_TRUE(f.settle());
  EXPECT_EQ(f.countEvents("gameOver"), 0);
  EXPECT_EQ(f.board->colorBoard.getColumnHeight(1), 7);
  EXPECT_EQ(f.board->score, 30);

  // Rows push the column full; the game ends at the first check that finds nothing then.
  f.board->createRandomCells();
  ASSERT_TRUE(f.settle());
  f.board->createRandomCells();
  ASSERT_TRUE(f.settle());
  EXPECT_EQ(f.countEvents("gameOver"), 0);
  f.board->createRandomCells();
  ASSERT_TRUE(f.settle());
  ASSERT_EQ(f.countEvents("gameOver"), 1);
  EXPECT_EQ(f.eventsNamed("gameOver")[0]["score"], 30);
  EXPECT_EQ(f.countSounds("newrow"), 3);
}

TEST(BoardRows, ANewGameOpensWithTwoRowsAndOneSound) {
  BoardFixture f;
  f.startGame();
  ASSERT_TRUE(f.settle());
  EXPECT_EQ(f.board->colorBoard.getBoardHeight(), 2);
  for (int c = 1; c <= 7; ++c) EXPECT_EQ(f.board->colorBoard.getColumnHeight(c), 2);
  EXPECT_EQ(f.countSounds("newrow"), 1);
  EXPECT_EQ(f.countEvents("onScore"), 0);
  EXPECT_TRUE(f.board->isOpenFire);
  EXPECT_EQ(f.gridFault(true), "");
}

TEST(BoardRows, ARowSlidesInFromAboveAndPushesEveryColumnDown) {
  BoardFixture f;
  ASSERT_TRUE(f.setGrid({"rgb", "g"}));
  const CellPtr old = f.at(1, 1);
  f.board->createSelectiveCells();
  EXPECT_EQ(f.countSounds("newrow"), 0);
  const CellPtr fresh = f.at(1, 1);
  ASSERT_TRUE(fresh);
  EXPECT_DOUBLE_EQ(ColorCell::of(*fresh)->y(), -1.5 * 86);
  EXPECT_EQ(old->row, 2);
  ASSERT_TRUE(f.settle());
  EXPECT_DOUBLE_EQ(ColorCell::of(*fresh)->y(), f.board->boardToScreen(1, 1).y);
  EXPECT_EQ(f.board->colorBoard.getColumnHeight(1), 3);
  EXPECT_EQ(f.board->colorBoard.getColumnHeight(7), 1);
  EXPECT_EQ(f.gridFault(true), "");
}

// Whether any cell starts a group of 3 or more.
bool hasGroup(const ColorBoard& board) {
  bool found = false;
  board.visitCells([&](const CellPtr& cell) {
    CellGroup group;
    board.findCellsWithColor(cell->row, cell->column, cell->color, group);
    if (group.size() >= 3) found = true;
  });
  return found;
}

TEST(BoardRows, APushedRowNeverMakesAGroup) {
  // Over many seeds and random boards without a group, the row search's row
  // completes none when pushed in on top.
  for (std::uint32_t seed = 1; seed <= 400; ++seed) {
    seedRandom(seed);
    const int width = randomInt(3, 9);
    ColorBoard board(width, 6);
    for (int attempt = 0; attempt < 50; ++attempt) {
      board = ColorBoard(width, 6);
      for (int c = 1; c <= width; ++c) {
        const int height = randomInt(0, 4);
        for (int r = 1; r <= height; ++r) board.set(r, c, makeCell(colors[randomInt(0, 4)], c, r));
      }
      if (randomInt(1, 4) == 1 && board.get(1, 1)) board.get(1, 1)->bonus = 5;
      if (!hasGroup(board)) break;
    }
    if (hasGroup(board)) continue;
    const std::vector<CellPtr> row = chooseNewRow(board, random());
    ASSERT_EQ(row.size(), static_cast<std::size_t>(width));
    for (int c = 1; c <= width; ++c) board.insertCell(row[static_cast<std::size_t>(c - 1)], 1, c);
    // A bonus cell stops groups on the board; count it as plain to be strict.
    board.visitCells([](const CellPtr& cell) { cell->bonus.reset(); });
    ASSERT_FALSE(hasGroup(board)) << "seed " << seed;
  }

  // And on real boards, row after row, no check ever scores.
  for (std::uint32_t seed = 1; seed <= 6; ++seed) {
    BoardFixture f(BoardSetup{"classic", 7, 12, seed});
    f.startGame();
    for (int i = 0; i < 9; ++i) {
      ASSERT_TRUE(f.settle());
      f.board->createRandomCells();
    }
    ASSERT_TRUE(f.settle());
    EXPECT_EQ(f.countEvents("onScore"), 0) << "seed " << seed;
    EXPECT_EQ(f.board->colorBoard.getBoardHeight(), 11);
  }
}

}  // namespace
}  // namespace tintara
