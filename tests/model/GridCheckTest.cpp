// The grid's one-pass group check against a flood fill from every record, and
// its column heights against a walk of the places, on random grids.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "model/ColorBoard.h"

namespace tintara {
namespace {

// A grid of random records (not packed: the check reads any grid), with bonus,
// locked and clock cells and codes longer or shorter than a letter.
ColorBoard randomGrid(std::mt19937& rng) {
  static const char* kCodes[] = {"r", "g", "b", "o", "p", "x", "rg", ""};
  auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); };
  ColorBoard grid(pick(1, 8), pick(1, 11));
  const int colours = pick(2, 8);
  for (int r = 1; r <= grid.height(); ++r)
    for (int c = 1; c <= grid.width(); ++c) {
      if (pick(1, 100) <= 15) continue;
      CellPtr cell = makeCell(kCodes[pick(0, colours - 1)], c, r);
      if (pick(1, 100) <= 8) cell->bonus = 5;
      cell->locked = pick(1, 100) <= 8;
      grid.set(r, c, cell);
    }
  return grid;
}

// The check as a fill from each plain record in row-major order, the members of
// each group of three or more locked before the next fill (and unlocked after).
std::vector<CellGroup> fillFromEveryRecord(const ColorBoard& grid) {
  std::vector<CellGroup> groups;
  grid.visitCells([&](const CellPtr& cell) {
    if (cell->bonus) return;
    CellGroup group;
    grid.findCellsWithColor(cell->row, cell->column, cell->color, group);
    if (group.size() < 3) return;
    for (const auto& member : group.cells) member->locked = true;
    groups.push_back(std::move(group));
  });
  for (const auto& group : groups)
    for (const auto& member : group.cells) member->locked = false;
  return groups;
}

TEST(GridCheck, FindsTheGroupsAFillFromEveryRecordFinds) {
  std::mt19937 rng(7);
  int found = 0;
  for (int n = 0; n < 3000; ++n) {
    const ColorBoard grid = randomGrid(rng);
    const std::vector<CellGroup> want = fillFromEveryRecord(grid);
    const std::vector<CellGroup> got = grid.findGroups(3);
    ASSERT_EQ(got.size(), want.size()) << "grid " << n << "\n" << grid.dump();
    for (std::size_t g = 0; g < want.size(); ++g) {
      ASSERT_EQ(got[g].cells, want[g].cells) << "grid " << n << " group " << g << "\n" << grid.dump();
      ASSERT_EQ(got[g].getBonus, want[g].getBonus) << "grid " << n << " group " << g;
      for (const auto& cell : want[g].cells) ASSERT_TRUE(got[g].contains(cell));
    }
    found += static_cast<int>(want.size());
  }
  EXPECT_GT(found, 1000) << "the grids must hold groups";
}

TEST(GridCheck, GroupSizeIsTheSizeOfTheFillFromThePlace) {
  std::mt19937 rng(11);
  for (int n = 0; n < 500; ++n) {
    const ColorBoard grid = randomGrid(rng);
    for (int r = 1; r <= grid.height(); ++r)
      for (int c = 1; c <= grid.width(); ++c)
        for (const char* code : {"r", "g", "x", "rg"}) {
          CellGroup group;
          grid.findCellsWithColor(r, c, code, group);
          ASSERT_EQ(grid.groupSize(r, c, code), group.size()) << "grid " << n << " at " << r << "," << c << " " << code;
        }
  }
}

// Every way a place changes, then the heights asked for, as the game asks between changes.
TEST(GridCheck, HeightsFollowEveryChangeOfAPlace) {
  std::mt19937 rng(5);
  auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); };
  ColorBoard grid(7, 10);
  auto walked = [&](int column) {
    int h = 0;
    while (h < grid.height() && grid.get(h + 1, column)) ++h;
    return h;
  };
  for (int step = 0; step < 5000; ++step) {
    const int column = pick(1, 7);
    switch (pick(0, 4)) {
      case 0:
        grid.dropColorCell(makeCell("r", column));
        break;
      case 1:
        grid.insertCell(makeCell("g", column), pick(1, 10), column);
        break;
      case 2: {
        std::vector<CellPtr> gone;
        grid.forEachCell([&](const CellPtr& cell) {
          if (pick(1, 4) == 1) gone.push_back(cell);
        });
        grid.removeCells(gone);
        break;
      }
      case 3:  // straight through the grid's own storage, leaving a hole
        static_cast<Array2D<CellPtr>&>(grid).set(pick(1, 10), column, pick(0, 1) ? makeCell("b", column) : nullptr);
        break;
      case 4:
        grid.setColumn(column, {makeCell("o"), makeCell("p")});
        break;
    }
    int tallest = 0;
    for (int c = 1; c <= 7; ++c) {
      ASSERT_EQ(grid.getColumnHeight(c), walked(c)) << "step " << step << " column " << c << "\n" << grid.dump();
      tallest = std::max(tallest, walked(c));
    }
    ASSERT_EQ(grid.getBoardHeight(), tallest) << "step " << step;
    ASSERT_EQ(grid.empty(), grid.visitCells(nullptr)) << "step " << step;
  }
}

}  // namespace
}  // namespace tintara
