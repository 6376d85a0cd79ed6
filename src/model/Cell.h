#pragma once
// The cell record shared by the grid, the game board and the cell's display object.
#include <any>
#include <memory>
#include <optional>
#include <string>

namespace tintara {

struct Cell {
  // Saved fields (part of the board snapshot).
  std::string color;               // "r", "g", "b", "o", "p", or "x" for a clock cell
  std::optional<int> bonus;        // present makes a bonus cell: the size of the group that made it
  std::optional<int> isBlocked;    // layers of ice left (1 or 2; 0 while the last layer breaks)
  int row = 0;                     // 1..height, kept up to date by every grid operation
  int column = 0;                  // 1..width

  // Transient fields, never saved.
  bool locked = false;             // takes no part in matching while set
  bool inserted = false;           // already collected by a bonus effect

  // Slots the game core fills; the model never looks inside them.
  // The cell's display object, owned by the board. Read it back with
  // std::static_pointer_cast<YourType>(cell->displayObject.lock()).
  std::weak_ptr<void> displayObject;
  // The ice overlay display object, owned by its group; expired when absent.
  std::weak_ptr<void> iceBlock;
  // A pending delayed call (for example the engine's timer handle); empty when none.
  std::any timerIceBlock;
};

// A place of the grid: null for an empty place, otherwise the shared record.
using CellPtr = std::shared_ptr<Cell>;

// A new record of the given colour, not yet placed (row and column 0 unless given).
inline CellPtr makeCell(std::string color, int column = 0, int row = 0) {
  auto cell = std::make_shared<Cell>();
  cell->color = std::move(color);
  cell->column = column;
  cell->row = row;
  return cell;
}

}  // namespace tintara
