#pragma once
// Boards drawn as text for the grid tests: one string per row, row 1 first, one character
// per column. '.' is empty, a lower-case letter a plain cell of that colour code, an
// upper-case letter a bonus cell (bonus 5) of that colour.
#include <cctype>
#include <string>
#include <utility>
#include <vector>

#include "model/ColorBoard.h"

namespace tintara::test {

inline ColorBoard drawBoard(const std::vector<std::string>& rows) {
  const int width = rows.empty() ? 0 : static_cast<int>(rows.front().size());
  ColorBoard board(width, static_cast<int>(rows.size()));
  for (int r = 1; r <= board.height(); ++r) {
    const std::string& line = rows[static_cast<std::size_t>(r - 1)];
    for (int c = 1; c <= width && c <= static_cast<int>(line.size()); ++c) {
      char ch = line[static_cast<std::size_t>(c - 1)];
      if (ch == '.') continue;
      auto cell = makeCell(std::string(1, static_cast<char>(std::tolower(static_cast<unsigned char>(ch)))), c, r);
      if (std::isupper(static_cast<unsigned char>(ch))) cell->bonus = 5;
      board.set(r, c, cell);
    }
  }
  return board;
}

// The board drawn back in the same notation.
inline std::vector<std::string> picture(const ColorBoard& board) {
  std::vector<std::string> rows;
  for (int r = 1; r <= board.height(); ++r) {
    std::string line;
    for (int c = 1; c <= board.width(); ++c) {
      const CellPtr& cell = board.get(r, c);
      if (!cell) {
        line += '.';
        continue;
      }
      char ch = cell->color.empty() ? '?' : cell->color[0];
      line += cell->bonus ? static_cast<char>(std::toupper(static_cast<unsigned char>(ch))) : ch;
    }
    rows.push_back(std::move(line));
  }
  return rows;
}

// The places of a group's members, in group order.
inline std::vector<std::pair<int, int>> places(const CellGroup& group) {
  std::vector<std::pair<int, int>> out;
  for (const auto& cell : group.cells) out.emplace_back(cell->row, cell->column);
  return out;
}

// True when every record sits where its own row and column say.
inline bool rowsAndColumnsAgree(const ColorBoard& board) {
  for (int r = 1; r <= board.height(); ++r)
    for (int c = 1; c <= board.width(); ++c)
      if (const CellPtr& cell = board.get(r, c); cell && (cell->row != r || cell->column != c)) return false;
  return true;
}

}  // namespace tintara::test
