/*
 * Pins the board's pure arithmetic and tables to hand-written values: the grid size for an area,
 * the chain length that asks for slow time, the score split, the spiral offsets and the ice rolls.
 * No board is built; small case tables call the functions directly.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "model/BoardRules.h"

namespace tintara::rules {
namespace {

TEST(BoardRules, AreaRoundsColumnsToNearestAndRowsDown) {
  struct Case {
    double cells;
    int columns;
    int rows;
  };
  // 7.5 tells the two apart: 8 columns but 7 rows.
  const Case cases[] = {{7.3, 7, 7}, {7.5, 8, 7}, {9.9, 10, 9}, {7.0, 7, 7}, {0.4, 0, 0}};
  for (double scale : {1.0, 1.125, 0.5}) {
    const double cell = kCellSize * scale;
    for (const auto& c : cases) {
      EXPECT_EQ(columnsForWidth(c.cells * cell, cell), c.columns) << c.cells << " @" << scale;
      EXPECT_EQ(rowsForHeight(c.cells * cell, cell), c.rows) << c.cells << " @" << scale;
    }
  }
}

TEST(BoardRules, SlowConditionFollowsBoardHeight) {
  struct Case {
    int height;
    int numRows;
    int expected;
  };
  // Expected is numRows - height held between 3 and 5: 10 - 6 = 4, while 10 - 10 gives 3 and 10 -
  // 0 gives 5.
  const Case cases[] = {{10, 10, 3}, {7, 10, 3}, {6, 10, 4}, {5, 10, 5}, {0, 10, 5},
                        {4, 7, 3},   {3, 7, 4},  {2, 7, 5},  {0, 3, 3}};
  for (const auto& c : cases) {
    EXPECT_EQ(slowConditionFor(c.height, c.numRows), c.expected) << c.height << "/" << c.numRows;
  }
}

TEST(BoardRules, ScoreFormula) {
  struct Case {
    int size;
    bool bonus;
    int chain;
    Score expected;
  };
  // A size n is worth 20n - 30, as bonus or normal; the combo is 10 per chain link from 2 up, so a
  // chain of 1 adds 0.
  const Case cases[] = {
      {3, false, 0, {30, 0, 0}},   {3, false, 1, {30, 0, 0}},  {4, false, 2, {50, 0, 20}},
      {5, false, 3, {70, 0, 30}},  {10, true, 1, {0, 170, 0}}, {6, true, 5, {0, 90, 50}},
      {1, false, 0, {-10, 0, 0}},  {2, false, 4, {10, 0, 40}},
  };
  for (const auto& c : cases) {
    const Score s = scoreFor(c.size, c.bonus, c.chain);
    EXPECT_EQ(s.normal, c.expected.normal) << c.size;
    EXPECT_EQ(s.bonus, c.expected.bonus) << c.size;
    EXPECT_EQ(s.combo, c.expected.combo) << c.size;
  }
}

TEST(BoardRules, SpiralCoversTheThirteenPlacesWithinTwoStepsOnce) {
  std::set<std::pair<int, int>> seen;
  for (const auto& [dr, dc] : kSpiralOffsets) {
    EXPECT_LE(std::abs(dr) + std::abs(dc), 2);
    // A repeat makes insert return false; 1 + 4 + 8 = 13 distinct places leave none out.
    EXPECT_TRUE(seen.insert({dr, dc}).second);
  }
  EXPECT_EQ(seen.size(), 13u);
  EXPECT_EQ(kSpiralOffsets.front(), std::make_pair(-2, 0));
  EXPECT_EQ(kSpiralOffsets.back(), std::make_pair(0, 0));
}

TEST(BoardRules, IceRolls) {
  // The rolls sit on both sides of the limits 12 and 25.
  EXPECT_EQ(iceLayersForRoll(1), 2);
  EXPECT_EQ(iceLayersForRoll(12), 2);
  EXPECT_EQ(iceLayersForRoll(13), 1);
  EXPECT_EQ(iceLayersForRoll(25), 1);
  EXPECT_EQ(iceLayersForRoll(26), 0);
  EXPECT_EQ(iceLayersForRoll(100), 0);
}

}  // namespace
}  // namespace tintara::rules
