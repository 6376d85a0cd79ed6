#pragma once
// The colours of a new top row: none of its cells may complete a group of 3
// with the cells to its left or the two rows below it.
#include <vector>

#include "model/ColorBoard.h"
#include "model/Random.h"

namespace tintara {

// A scratch grid as wide as the board and 3 rows high, whose rows 2 and 3 are
// fresh colour-only copies of the board's rows 1 and 2 (bonus, locks and ice
// left behind, so a bonus cell counts as a plain cell of its colour).
ColorBoard makeRowScratch(const ColorBoard& board);

// Fills row 1 of the scratch grid column by column with the backtracking
// search, drawing candidates from the given generator.
void searchNewRow(ColorBoard& scratch, RandomEngine& engine);

// makeRowScratch + searchNewRow: the new row's records, column 1 first.
std::vector<CellPtr> chooseNewRow(const ColorBoard& board, RandomEngine& engine);

}  // namespace tintara
