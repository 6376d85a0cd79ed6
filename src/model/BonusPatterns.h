#pragma once
// Which cells a triggered bonus cell takes, in the order they are removed.
#include <string>
#include <vector>

#include "model/ColorBoard.h"

namespace tintara {

struct BonusCollection {
  std::vector<CellPtr> cells;  // each marked `inserted`
  bool caughtClock = false;    // a clock cell is among them
  int sparkRow = 0;            // orange only: the highest row taken
};

// The cells of the bonus cell at (row, column) for its colour: "r" cross (its
// row, then its column), "b" spiral, "g" rows 1 and 2, "o" the lowest three
// rows (only the lowest below a height of 3), "p" the cell alone. The bonus
// cell itself comes last for "g" and "o" when the pattern misses it.
BonusCollection collectBonusCells(const ColorBoard& board, const std::string& color, int row, int column);

}  // namespace tintara
