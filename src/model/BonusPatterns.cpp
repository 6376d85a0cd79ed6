/*
 * Gathers the cells a bonus takes by walking a pattern chosen by colour and passing each place to
 * one helper. The helper skips places off the board or empty and uses the record's own mark to
 * keep it from being listed twice.
 */
#include "model/BonusPatterns.h"

#include "model/BoardRules.h"

namespace tintara {

namespace {

void insertBonusCell(const ColorBoard& board, int row, int column, BonusCollection& out) {
  if (!board.contains(row, column)) return;
  const CellPtr& cell = board.get(row, column);
  if (!cell) return;
  // Noted before the mark is checked, so a clock cell collected earlier still counts.
  if (cell->color == "x") out.caughtClock = true;
  if (!cell->inserted) {
    cell->inserted = true;
    out.cells.push_back(cell);
  }
}

}  // namespace

BonusCollection collectBonusCells(const ColorBoard& board, const std::string& color, int row, int column) {
  BonusCollection out;
  const int width = board.width();
  if (color == "r") {
    for (int c = 1; c <= width; ++c) insertBonusCell(board, row, c, out);
    for (int r = 1; r <= board.height(); ++r) insertBonusCell(board, r, column, out);
  } else if (color == "b") {
    for (const auto& [dr, dc] : rules::kSpiralOffsets) insertBonusCell(board, row + dr, column + dc, out);
  } else if (color == "g") {
    for (int r = 1; r <= 2; ++r)
      for (int c = 1; c <= width; ++c) insertBonusCell(board, r, c, out);
    insertBonusCell(board, row, column, out);
  } else if (color == "o") {
    const int h = board.getBoardHeight();
    // Height 7 takes rows 7, 6 and 5; height 2 takes row 2 alone.
    const int last = h >= 3 ? h - 2 : h;
    for (int r = h; r >= last && r >= 1; --r)
      for (int c = 1; c <= width; ++c) insertBonusCell(board, r, c, out);
    out.sparkRow = last;
    insertBonusCell(board, row, column, out);
  } else {
    insertBonusCell(board, row, column, out);
  }
  return out;
}

}  // namespace tintara
