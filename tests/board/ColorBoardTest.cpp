/*
 * Exercises the grid and the rules built on it: bounds, column edits, flood fill, removal with
 * closing up, visiting and the palette. Most tests draw a board as text, change it through
 * ColorBoard and compare the picture drawn back. Cells are records that carry their own row and
 * column, so a test often keeps a pointer across a change to see that the same record moved and
 * was renumbered. Row 1 is the top, and columns fill from there downwards. Flood-fill results are
 * compared as ordered lists, so the search order is fixed here too.
 */
#include "model/ColorBoard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/DrawnBoard.h"
#include "model/Colors.h"

namespace tintara {
namespace {

using test::drawBoard;
using test::picture;
using test::places;
using Places = std::vector<std::pair<int, int>>;
using Picture = std::vector<std::string>;

// ---- Array2D ----

TEST(Array2DTest, NewGridIsEmptyAndStoresByPlace) {
  // The constructor takes width then height, but get and set take row then column.
  Array2D<int> grid(7, 10);
  EXPECT_EQ(grid.width(), 7);
  EXPECT_EQ(grid.height(), 10);
  for (int r = 1; r <= 10; ++r)
    for (int c = 1; c <= 7; ++c) ASSERT_EQ(grid.get(r, c), 0) << r << "," << c;
  grid.set(10, 7, 42);
  grid.set(1, 1, 7);
  EXPECT_EQ(grid.get(10, 7), 42);
  EXPECT_EQ(grid.get(1, 1), 7);
  EXPECT_EQ(grid.get(1, 2), 0);
  EXPECT_EQ(grid.indexOf(1, 1), 1);
  // Indexes count from 1 along each row: (2 - 1) * 7 + 3 = 10, and the last place is 9 * 7 + 7 =
  // 70.
  EXPECT_EQ(grid.indexOf(2, 3), 10);
  EXPECT_EQ(grid.indexOf(10, 7), 70);
}

TEST(Array2DTest, PlacesOutsideTheGridFailWithTheirMessage) {
  struct Case {
    int row, column;
    const char* message;
  };
  const Case cases[] = {
      {0, 1, "Row out of bound"},    {11, 1, "Row out of bound"},   {-3, 4, "Row out of bound"},
      {1, 0, "Column out of bound"}, {1, 8, "Column out of bound"}, {10, -1, "Column out of bound"},
      {0, 0, "Row out of bound"},  // the row is checked first
  };
  Array2D<int> grid(7, 10);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.row) + "," + std::to_string(c.column));
    try {
      (void)grid.get(c.row, c.column);
      // ADD_FAILURE records the failure without leaving the test, so set is still tried for the
      // same place.
      ADD_FAILURE() << "get did not fail";
    } catch (const std::out_of_range& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
    try {
      grid.set(c.row, c.column, 1);
      ADD_FAILURE() << "set did not fail";
    } catch (const std::out_of_range& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

// ---- columns: drop, insert, read and write ----

TEST(ColorBoardTest, DropFillsTheFirstEmptyRowUntilTheColumnIsFull) {
  ColorBoard board(3, 4);
  EXPECT_EQ(board.getRowForNewCell(2), 1);
  for (int k = 1; k <= 4; ++k) {
    // Only the column is given; the row stays 0 until dropColorCell assigns it.
    auto cell = makeCell("g", 2);
    EXPECT_EQ(board.dropColorCell(cell), cell);
    EXPECT_EQ(cell->row, k);
    EXPECT_EQ(board.get(k, 2), cell);
    EXPECT_EQ(board.getColumnHeight(2), k);
    // After the fourth cell there is no next row, which is checked below the loop.
    if (k < 4) {
      EXPECT_EQ(board.getRowForNewCell(2), k + 1);
    }
  }
  EXPECT_EQ(board.getRowForNewCell(2), std::nullopt);
  auto extra = makeCell("r", 2);
  EXPECT_EQ(board.dropColorCell(extra), nullptr);
  EXPECT_EQ(extra->row, 0) << "a refused cell is not given a row";
  EXPECT_EQ(picture(board), (Picture{".g.", ".g.", ".g.", ".g."}));
  EXPECT_EQ(board.getRowForNewCell(1), 1) << "other columns are untouched";
}

TEST(ColorBoardTest, InsertAtTheTopPushesTheColumnDown) {
  ColorBoard board = drawBoard({"rg", "b.", "..", ".."});
  auto oldTop = board.get(1, 1);
  auto oldSecond = board.get(2, 1);
  auto fresh = makeCell("o");
  // The column holds two cells of four, so nothing is pushed out and the result is null.
  EXPECT_EQ(board.insertCell(fresh, 1, 1), nullptr);
  EXPECT_EQ(picture(board), (Picture{"og", "r.", "b.", ".."}));
  EXPECT_EQ(board.get(1, 1), fresh);
  EXPECT_EQ(fresh->row, 1);
  EXPECT_EQ(fresh->column, 1);
  EXPECT_EQ(board.get(2, 1), oldTop);
  EXPECT_EQ(oldTop->row, 2);
  EXPECT_EQ(oldSecond->row, 3);
  EXPECT_TRUE(test::rowsAndColumnsAgree(board));
}

TEST(ColorBoardTest, InsertIntoAFullColumnDropsItsBottomCell) {
  ColorBoard board = drawBoard({"r", "g", "b"});
  auto bottom = board.get(3, 1);
  auto returned = board.insertCell(makeCell("p"), 1, 1);
  // The cell pushed out goes back to the caller, which is the only way to learn that one was lost.
  EXPECT_EQ(returned, bottom);
  EXPECT_EQ(picture(board), (Picture{"p", "r", "g"}));
  board.visitCells([&](const CellPtr& cell) { EXPECT_NE(cell, bottom) << "the old bottom cell left the grid"; });
  EXPECT_EQ(board.getColumnHeight(1), 3);
  EXPECT_TRUE(test::rowsAndColumnsAgree(board));
}

TEST(ColorBoardTest, ColumnReadsHeightEntriesAndWritesPackFromRowOne) {
  ColorBoard board = drawBoard({"r.", "g.", ".."});
  auto column = board.getAllCellsInColumn(1);
  // One entry per row of the grid, with entry k - 1 for row k and null for an empty place.
  ASSERT_EQ(column.size(), 3u);
  EXPECT_EQ(column[0]->color, "r");
  EXPECT_EQ(column[1]->color, "g");
  EXPECT_EQ(column[2], nullptr);

  auto a = makeCell("b");
  auto b = makeCell("o");
  auto c = makeCell("p");
  // Entry 2 is empty, and entries beyond the height are ignored.
  board.setColumn(2, {a, nullptr, b, c});
  // The null entry stays a gap: b lands in row 3, not row 2, so setColumn does not close the
  // column up. The fourth entry, c, has no row in a grid 3 high.
  EXPECT_EQ(picture(board), (Picture{"rb", "g.", ".o"}));
  EXPECT_EQ(a->row, 1);
  EXPECT_EQ(b->row, 3);
  EXPECT_EQ(b->column, 2);
  EXPECT_EQ(c->row, 0) << "an ignored entry is not renumbered";

  // A list shorter than the height empties the remaining rows, so an empty list clears the column.
  board.setColumn(1, {});
  EXPECT_EQ(picture(board), (Picture{".b", "..", ".o"}));
}

TEST(ColorBoardTest, HeightsCountFromTheTop) {
  ColorBoard board = drawBoard({"rgb.", "rg..", "r...", "...."});
  EXPECT_EQ(board.getColumnHeight(1), 3);
  EXPECT_EQ(board.getColumnHeight(2), 2);
  EXPECT_EQ(board.getColumnHeight(4), 0);
  // The board's height is that of its tallest column, here column 1.
  EXPECT_EQ(board.getBoardHeight(), 3);
  EXPECT_EQ(ColorBoard(7, 10).getBoardHeight(), 0);
  EXPECT_EQ(drawBoard({"r", "r"}).getBoardHeight(), 2) << "a full column is the grid's height";
}

TEST(ColorBoardTest, SetBonusMarksTheRecordAndIgnoresTheColour) {
  ColorBoard board = drawBoard({"rg"});
  // The colour passed, "p", differs from the cell's "g" to show that it neither blocks the call
  // nor recolours the cell.
  board.setBonus(1, 2, "p", 6);
  EXPECT_EQ(board.get(1, 2)->bonus, 6);
  EXPECT_EQ(board.get(1, 2)->color, "g");
  EXPECT_FALSE(board.get(1, 1)->bonus);
}

// ---- the flood fill ----

TEST(FloodFillTest, DepthFirstLeftRightUpDown) {
  ColorBoard board = drawBoard({"rrr", "rrr", "rrr"});
  CellGroup group;
  board.findCellsWithColor(2, 2, "r", group);
  // Each cell follows one neighbour to the end before trying the next. From (2,2) it goes left to
  // (2,1), up to (1,1), along row 1 to (1,3), down the right side to (3,3) and back left to (3,1).
  // A breadth-first search would take (2,3) much earlier.
  EXPECT_EQ(places(group), (Places{{2, 2}, {2, 1}, {1, 1}, {1, 2}, {1, 3}, {2, 3}, {3, 3}, {3, 2}, {3, 1}}));
  EXPECT_EQ(group.getBonus, 9);
  // members has as many entries as the ordered list, so no cell was taken twice.
  EXPECT_EQ(group.members.size(), 9u);
}

TEST(FloodFillTest, BonusCellsAndOtherColoursStopTheGroup) {
  ColorBoard board = drawBoard({"rRr", "rrr", "r.g"});
  CellGroup group;
  board.findCellsWithColor(1, 1, "r", group);
  // (1,3) is reached around the bonus cell, by way of (2,3). (3,1) comes last because (2,1) tries
  // right before down.
  EXPECT_EQ(places(group), (Places{{1, 1}, {2, 1}, {2, 2}, {2, 3}, {1, 3}, {3, 1}}));
  EXPECT_EQ(group.getBonus, 6);

  // A bonus cell between two cells of its colour is not crossed.
  ColorBoard line = drawBoard({"rRr"});
  CellGroup left;
  line.findCellsWithColor(1, 1, "r", left);
  EXPECT_EQ(places(left), (Places{{1, 1}}));
}

TEST(FloodFillTest, StartIsTakenWhateverItsColourOrBonus) {
  ColorBoard board = drawBoard({"rgr", "Rrr"});
  CellGroup fromOther;
  board.findCellsWithColor(1, 2, "r", fromOther);
  // The green start is taken and counts towards the 5, but the search from it follows the colour
  // passed in, red. The bonus cell at (2,1) is not a start here, so it is left out.
  EXPECT_EQ(places(fromOther), (Places{{1, 2}, {1, 1}, {1, 3}, {2, 3}, {2, 2}}));
  EXPECT_EQ(fromOther.getBonus, 5);

  CellGroup fromBonus;
  board.findCellsWithColor(2, 1, "r", fromBonus);
  // The same bonus cell is taken now that the search begins on it.
  EXPECT_EQ(places(fromBonus), (Places{{2, 1}, {2, 2}, {2, 3}, {1, 3}, {1, 1}}));
  EXPECT_EQ(fromBonus.getBonus, 5);
}

TEST(FloodFillTest, LockedCellsTakeNoPart) {
  ColorBoard board = drawBoard({"rrr", "rr."});
  board.get(1, 1)->locked = true;
  CellGroup fromLocked;
  board.findCellsWithColor(1, 1, "r", fromLocked);
  // A locked start gives an empty group, even with red neighbours all around it.
  EXPECT_TRUE(fromLocked.empty());
  EXPECT_FALSE(fromLocked.getBonus);

  board.get(1, 1)->locked = false;
  board.get(1, 2)->locked = true;
  CellGroup group;
  board.findCellsWithColor(1, 1, "r", group);
  // (1,3) is red and unlocked but cut off: its neighbours are the locked (1,2) and the empty
  // (2,3).
  EXPECT_EQ(places(group), (Places{{1, 1}, {2, 1}, {2, 2}})) << "the locked cell is neither taken nor crossed";

  CellGroup empty;
  board.findCellsWithColor(2, 3, "r", empty);
  EXPECT_TRUE(empty.empty()) << "an empty start place gives nothing";
}

TEST(FloodFillTest, GetBonusOnlyFromFiveCells) {
  struct Case {
    Picture rows;
    std::size_t size;
    std::optional<int> bonus;
  };
  // The value appears at five cells and equals the group's size; with four there is none.
  const Case cases[] = {
      {{"rrg"}, 2, std::nullopt},
      {{"rrrrg"}, 4, std::nullopt},
      {{"rrrrr"}, 5, 5},
      {{"rrrr", "rrrg"}, 7, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rows.front());
    ColorBoard board = drawBoard(c.rows);
    CellGroup group;
    board.findCellsWithColor(1, 1, "r", group);
    EXPECT_EQ(group.size(), c.size);
    EXPECT_EQ(group.getBonus, c.bonus);
  }
}

TEST(FloodFillTest, ClockCellsMatchOnlyClockCells) {
  ColorBoard board = drawBoard({"xxr", "rxr"});
  CellGroup clocks;
  board.findCellsWithColor(1, 1, clockColor, clocks);
  // The search for clock cells stops at the red ones, and below the red search stops at the clock
  // cells. The red cell at (2,1) is in neither group, as clock cells separate it from the other
  // reds.
  EXPECT_EQ(places(clocks), (Places{{1, 1}, {1, 2}, {2, 2}}));
  CellGroup reds;
  board.findCellsWithColor(1, 3, "r", reds);
  EXPECT_EQ(places(reds), (Places{{1, 3}, {2, 3}}));
}

TEST(FloodFillTest, AStartAlreadyInTheGroupIsNotAddedTwice) {
  ColorBoard board = drawBoard({"rrg"});
  CellGroup group;
  board.findCellsWithColor(1, 1, "r", group);
  // The group is carried over between calls, so several fills can be gathered in one. This start
  // was taken by the first call and adds nothing; the next call appends the green cell.
  board.findCellsWithColor(1, 2, "r", group);
  board.findCellsWithColor(1, 3, "g", group);
  EXPECT_EQ(places(group), (Places{{1, 1}, {1, 2}, {1, 3}}));
}

// ---- removal and compaction ----

TEST(RemoveCellsTest, ColumnsCloseUpInOrderAndAreReportedAscending) {
  ColorBoard board = drawBoard({"rgb", "obr", "pog", "gr.", "b.."});
  // Keeps the records as they stood before the removal, to tell below which of them moved.
  const auto column1 = board.getAllCellsInColumn(1);
  const auto top3 = board.get(1, 3);
  // Given out of column order on purpose.
  auto columns = board.removeCells({board.get(3, 3), board.get(2, 1), board.get(3, 1)});
  // Column 1 loses two cells but is reported once.
  EXPECT_EQ(columns, (std::vector<int>{1, 3}));
  EXPECT_EQ(picture(board), (Picture{"rgb", "gbr", "bo.", ".r.", "..."}));
  // The record from row 4 is now in row 2 and the one from row 5 in row 3, as rows 2 and 3 were
  // removed.
  EXPECT_EQ(board.get(2, 1), column1[3]);
  EXPECT_EQ(board.get(3, 1), column1[4]);
  EXPECT_EQ(board.get(1, 3), top3);
  EXPECT_TRUE(test::rowsAndColumnsAgree(board));
}

TEST(RemoveCellsTest, WholeColumnAndNothingAtAll) {
  ColorBoard board = drawBoard({"rg", "rg"});
  EXPECT_EQ(board.removeCells({}), std::vector<int>{});
  // A column left with no cells is still reported as changed.
  EXPECT_EQ(board.removeCells({board.get(1, 2), board.get(2, 2)}), std::vector<int>{2});
  EXPECT_EQ(picture(board), (Picture{"r.", "r."}));
  EXPECT_EQ(board.getColumnHeight(2), 0);
}

TEST(RemoveCellsTest, AStaleRecordEmptiesNoOtherPlace) {
  ColorBoard board = drawBoard({"r", "g", "."});
  auto top = board.get(1, 1);
  board.removeCells({top});
  // `top` still says row 1, where the green cell now sits.
  EXPECT_EQ(board.removeCells({top}), std::vector<int>{});
  // Removal has to compare the record itself with the one in the grid; going by row and column
  // alone would take the green cell.
  EXPECT_EQ(picture(board), (Picture{"g", ".", "."}));
}

TEST(ColorBoardTest, VisitCellsInRowMajorOrder) {
  ColorBoard empty(7, 10);
  int calls = 0;
  // The result is true when there was no cell to visit, and false below, where there are five.
  EXPECT_TRUE(empty.visitCells([&](const CellPtr&) { ++calls; }));
  EXPECT_EQ(calls, 0);

  ColorBoard board = drawBoard({"r.g", "bo.", "p.."});
  std::string seen;
  EXPECT_FALSE(board.visitCells([&](const CellPtr& cell) { seen += cell->color; }));
  EXPECT_EQ(seen, "rgbop");
}

TEST(ColorBoardTest, VisitorMayEmptyTheGrid) {
  ColorBoard board = drawBoard({"rg", "b."});
  std::vector<CellPtr> seen;
  board.visitCells([&](const CellPtr& cell) {
    seen.push_back(cell);
    // Clears the very place being visited; the walk must still reach the other two cells.
    board.set(cell->row, cell->column, nullptr);
  });
  EXPECT_EQ(seen.size(), 3u);
  EXPECT_TRUE(board.visitCells({}));
}

// ---- palette ----

TEST(ColorsTest, PaletteOrderAndWrap) {
  EXPECT_EQ(std::vector<std::string>(colors.begin(), colors.end()),
            (std::vector<std::string>{"r", "g", "b", "o", "p"}));
  std::string walk = "r";
  std::string seen;
  // Six steps through five colours, so the last one shows "p" wrapping round to "r".
  for (int i = 0; i < 6; ++i) {
    seen += walk;
    walk = nextPaletteColor(walk);
  }
  EXPECT_EQ(seen, "rgbopr");
  // "x" is a valid cell colour outside the palette, so stepping through the palette does not
  // produce it. Codes are case-sensitive: the upper-case letters of drawn boards are lowered
  // before a cell is made.
  EXPECT_TRUE(isCellColor("x"));
  EXPECT_FALSE(isPaletteColor("x"));
  EXPECT_FALSE(isCellColor("R"));
  EXPECT_FALSE(isCellColor(""));
  EXPECT_EQ(colorWord("o"), "orange");
  EXPECT_EQ(colorWord("x"), "clock");
}

}  // namespace
}  // namespace tintara
