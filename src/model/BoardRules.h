#pragma once
// The arithmetic of the board's rules, free of any display: geometry rounding,
// the clock-cell threshold, the score formula and the bonus patterns.
#include <array>
#include <utility>

namespace tintara::rules {

// Edge of one cell and the margin left of column 1, in design units (x deviceScale).
inline constexpr double kCellSize = 86;
inline constexpr double kBoardMargin = 3;

// Columns round to the nearest whole number, rows round down.
int columnsForWidth(double areaWidth, double cellSize);
int rowsForHeight(double areaHeight, double cellSize);

// Chain length at which a clock cell forms, from the board height H (which
// still counts cells about to be removed).
int slowConditionFor(int boardHeight, int numRows);

struct Score {
  int normal = 0;
  int bonus = 0;
  int combo = 0;
  int total() const { return normal + bonus + combo; }
};

// 10 x (2 x size - 3), booked as bonus points for a bonus removal; plus
// 10 x chain from a chain of 2 on.
Score scoreFor(int size, bool bonusRemoval, int chainCombo);

// Spiral of the blue bonus as (rows down, columns right) from the bonus cell:
// the outer ring clockwise from the top, the inner ring, the centre.
inline constexpr std::array<std::pair<int, int>, 13> kSpiralOffsets{{
    {-2, 0}, {-1, 1}, {0, 2}, {1, 1}, {2, 0}, {1, -1}, {0, -2}, {-1, -1},
    {-1, 0}, {0, 1}, {1, 0}, {0, -1}, {0, 0}}};

// Ice rolled on a new cell from a draw of 1..100: 2 layers at <= 12,
// 1 layer at <= 25, none above.
int iceLayersForRoll(int roll);

}  // namespace tintara::rules
