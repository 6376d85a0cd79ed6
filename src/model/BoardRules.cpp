/*
 * Turns sizes, heights, group sizes and dice rolls into board rules, with no state kept between
 * calls.
 */
#include "model/BoardRules.h"

#include <cmath>

namespace tintara::rules {

int columnsForWidth(double areaWidth, double cellSize) {
  // 8.5 cells of width give 9 columns, while 8.5 of height give 8 rows.
  return static_cast<int>(std::floor(areaWidth / cellSize + 0.5));
}

int rowsForHeight(double areaHeight, double cellSize) {
  return static_cast<int>(std::floor(areaHeight / cellSize));
}

int slowConditionFor(int boardHeight, int numRows) {
  // With 12 rows: height 9 gives 3, 8 gives 4, 7 gives 5.
  if (boardHeight >= numRows - 3) return 3;
  if (boardHeight >= numRows - 4) return 4;
  return 5;
}

Score scoreFor(int size, bool bonusRemoval, int chainCombo) {
  Score s;
  const int base = 10 * (2 * size - 3);
  (bonusRemoval ? s.bonus : s.normal) = base;
  s.combo = chainCombo >= 2 ? 10 * chainCombo : 0;
  return s;
}

int iceLayersForRoll(int roll) {
  if (roll <= 12) return 2;
  if (roll <= 25) return 1;
  return 0;
}

}  // namespace tintara::rules
