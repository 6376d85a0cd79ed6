#pragma once
// The board grid: the pure data side of the game board, free of any screen.
// Every column stays packed upwards: a column of height k holds cells in rows 1..k.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include <nlohmann/json.hpp>

#include "model/Array2D.h"
#include "model/Cell.h"

namespace tintara {

// The result of a flood fill: the records in the order the fill reached them,
// their membership set, and `getBonus` (the size) once the group has 5 or more.
struct CellGroup {
  std::vector<CellPtr> cells;
  std::unordered_set<const Cell*> members;
  std::optional<int> getBonus;

  bool contains(const CellPtr& cell) const { return members.count(cell.get()) != 0; }
  void add(const CellPtr& cell) {
    if (members.insert(cell.get()).second) cells.push_back(cell);
  }
  std::size_t size() const { return cells.size(); }
  bool empty() const { return cells.empty(); }
};

class ColorBoard : public Array2D<CellPtr> {
 public:
  ColorBoard(int numColumns, int numRows);

  // The first empty row of the column, from row 1 down; nullopt when full.
  std::optional<int> getRowForNewCell(int column) const;

  // Places a record whose `column` is set at the first empty row of that column
  // and sets its `row`; returns it, or null (placing nothing) when the column is full.
  CellPtr dropColorCell(const CellPtr& cell);

  // Inserts at (row, column), moving that row and below one row down and renumbering
  // them. A full column loses its bottom cell, which is returned (null otherwise).
  CellPtr insertCell(const CellPtr& cell, int row, int column);

  // Exactly `height` entries, row 1 first; null for empty places.
  std::vector<CellPtr> getAllCellsInColumn(int column) const;

  // Writes entry r to row r (setting its `row` and `column`); rows without a record
  // become empty; entries beyond `height` are ignored.
  void setColumn(int column, const std::vector<CellPtr>& list);

  // Sets the bonus of the record at the place (the colour argument is unused).
  void setBonus(int row, int column, std::string_view color, int bonus);

  // The flood fill: appends the start record (whatever its colour) and, depth first in
  // the order left, right, up, down, every unlocked, non-bonus neighbour of `color`.
  // An empty or locked start leaves the group unchanged.
  void findCellsWithColor(int row, int column, std::string_view color, CellGroup& group) const;

  // The size of the group findCellsWithColor gives from the place into an empty group.
  std::size_t groupSize(int row, int column, std::string_view color) const;

  // What a check finds: the flood fill of its own colour from each unlocked, non-bonus
  // record in row-major order that no earlier fill reached, kept when it holds `minSize`
  // or more. The groups come in the order of their first record, each in fill order.
  std::vector<CellGroup> findGroups(std::size_t minSize) const;

  // True when no place holds a record.
  bool empty() const;

  // Calls the visitor for each record in row-major order, without a copy of the place:
  // the visitor may change the records but never the grid.
  template <typename Visitor>
  void forEachCell(Visitor&& visitor) const {
    for (const CellPtr& cell : places())
      if (cell) visitor(cell);
  }

  // Empties the records' places and packs every column that lost a cell;
  // returns those columns in ascending order.
  std::vector<int> removeCells(const std::vector<CellPtr>& cells);

  // Calls the visitor for each record in row-major order; true when there was none.
  bool visitCells(const std::function<void(const CellPtr&)>& visitor) const;

  int getColumnHeight(int column) const;
  int getBoardHeight() const;

  // The snapshot: an object keyed by the place index in decimal, each entry holding
  // `color`, `bonus` (if any), `isBlocked` (if any), `row` and `column`.
  nlohmann::json getData() const;

  // Restores a snapshot: an object keyed by index or an array (nulls skipped). Each entry
  // goes to its own `row` and `column`; the keys are not used. Entries that are not
  // well-formed records (wrong types, unknown colour, numbers out of range) or lie outside
  // the grid are skipped, a saved `isBlocked` of 0 restores as no ice, and the columns are
  // packed upwards afterwards so no cell floats. Places not named keep their content.
  // Returns the number of entries accepted.
  int setData(const nlohmann::json& snapshot);

  // A diagnostic text, one line per row: each place as two tokens each followed by a
  // blank, "0 1 " when empty, else the colour and the bonus (or 1 without bonus).
  std::string dump() const;

 private:
  // Writes the column's records back from row 1 in their top-to-bottom order.
  void packColumn(int column);
  // The fill findCellsWithColor runs from the place, `taken` (if any) left out:
  // the slots it took, in order; null for an empty or locked start.
  const std::vector<std::size_t>* fillOf(int row, int column, std::string_view color, const CellGroup* taken) const;

  // The column heights, worked out again after any change of a place: the game
  // asks for them many times between two changes. A board is read by one thread at a time.
  const std::vector<int>& heights() const;
  mutable std::vector<int> heights_;
  mutable std::optional<std::uint64_t> heightsAt_;  // changes() when heights_ was worked out
};

}  // namespace tintara
