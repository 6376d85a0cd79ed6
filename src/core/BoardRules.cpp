/*
 * Holds the board's arithmetic and colour codes as functions without state, each result depending
 * on its arguments alone.
 */
#include "core/BoardRules.h"

#include <cmath>
#include <stdexcept>

namespace tintara::rules {

int columnsForWidth(double areaWidth, double cellSize) {
  // Rounds to the nearest whole column, 7.5 to 8, while rowsForHeight() drops a partial row.
  return static_cast<int>(std::floor(areaWidth / cellSize + 0.5));
}

int rowsForHeight(double areaHeight, double cellSize) {
  return static_cast<int>(std::floor(areaHeight / cellSize));
}

int slowConditionFor(int boardHeight, int numRows) {
  // With 12 rows, a height of 9 or more gives 3, 8 gives 4 and less gives 5.
  if (boardHeight >= numRows - 3) return 3;
  if (boardHeight >= numRows - 4) return 4;
  return 5;
}

Score scoreFor(int size, bool bonusRemoval, int chainCombo) {
  Score s;
  // Size 3 scores 30, size 4 scores 50.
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

std::string colorWord(const std::string& code) {
  if (code == "r") return "red";
  if (code == "g") return "green";
  if (code == "b") return "blue";
  if (code == "o") return "orange";
  if (code == "p") return "purple";
  if (code == "x") return "grey";
  throw std::invalid_argument("Unknown colour code: " + code);
}

std::string nextPaletteColor(const std::string& code) {
  static const char* order[] = {"r", "g", "b", "o", "p"};
  for (int i = 0; i < 5; ++i) {
    // The last colour wraps round to "r"; codes outside the list also give "r".
    if (code == order[i]) return order[(i + 1) % 5];
  }
  return "r";
}

}  // namespace tintara::rules
