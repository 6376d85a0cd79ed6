/*
 * Picks the colours of a new top row by depth-first search with random draws. chooseNewRow copies
 * the board's top two rows into a scratch grid, lets the search fill row 1 above them, then makes
 * fresh cells from that row. The scratch grid carries the result between the steps, and the board
 * itself is only read.
 */
#include "model/RowSearch.h"

#include <algorithm>
#include <array>
#include <string>

#include "model/Colors.h"
#include "model/Random.h"

namespace tintara {

ColorBoard makeRowScratch(const ColorBoard& board) {
  ColorBoard scratch(board.width(), 3);
  const int rows = std::min(2, board.height());
  for (int r = 1; r <= rows; ++r) {
    for (int c = 1; c <= board.width(); ++c) {
      if (const CellPtr& cell = board.get(r, c)) scratch.set(r + 1, c, makeCell(cell->color, c, r + 1));
    }
  }
  return scratch;
}

namespace {

// Settles one column and calls itself for the next; done is shared by the whole recursion and
// unwinds it once the last column holds a colour that fits.
void check(ColorBoard& scratch, int column, bool& done, RandomEngine& engine) {
  // The palette's colours not yet tried here, in palette order.
  std::array<const std::string*, colors.size()> candidates;
  std::size_t left = candidates.size();
  for (std::size_t i = 0; i < left; ++i) candidates[i] = &colors[i];
  CellPtr cell = makeCell("", column, 1);
  for (int attempt = 0; attempt < 5; ++attempt) {
    if (done) return;
    const int pick = randomInt(engine, 1, static_cast<int>(left));
    cell->color = *candidates[static_cast<std::size_t>(pick - 1)];
    // Closes the gap left by the drawn colour so that it is not drawn twice here: with left 5 and
    // pick 2, entries 3 to 5 move to places 2 to 4.
    std::copy(candidates.begin() + pick, candidates.begin() + static_cast<std::ptrdiff_t>(left),
              candidates.begin() + (pick - 1));
    --left;
    scratch.set(1, column, cell);
    // Cells left by a deeper attempt that failed would otherwise join the group counted next.
    for (int c = column + 1; c <= scratch.width(); ++c) scratch.set(1, c, nullptr);
    if (scratch.groupSize(1, column, cell->color) < 3) {
      if (column == scratch.width()) {
        done = true;
        return;
      }
      check(scratch, column + 1, done, engine);
    }
  }
}

}  // namespace

void searchNewRow(ColorBoard& scratch, RandomEngine& engine) {
  if (scratch.width() < 1) return;
  bool done = false;
  check(scratch, 1, done, engine);
}

std::vector<CellPtr> chooseNewRow(const ColorBoard& board, RandomEngine& engine) {
  ColorBoard scratch = makeRowScratch(board);
  searchNewRow(scratch, engine);
  std::vector<CellPtr> row;
  for (int c = 1; c <= scratch.width(); ++c) {
    const CellPtr& cell = scratch.get(1, c);
    row.push_back(makeCell(cell ? cell->color : colors[0], c, 1));
  }
  return row;
}

}  // namespace tintara
