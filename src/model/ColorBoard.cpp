#include "model/ColorBoard.h"

#include <algorithm>
#include <limits>
#include <set>

#include "model/Colors.h"
#include "model/JsonNumber.h"

namespace tintara {
namespace {

constexpr int kIntMin = std::numeric_limits<int>::min();
constexpr int kIntMax = std::numeric_limits<int>::max();

// One snapshot entry as a record, or null when it is not a well-formed one.
CellPtr cellFromData(const nlohmann::json& entry) {
  if (!entry.is_object()) return nullptr;
  auto color = entry.find("color");
  auto row = entry.find("row");
  auto column = entry.find("column");
  if (color == entry.end() || row == entry.end() || column == entry.end()) return nullptr;
  if (!color->is_string() || !isCellColor(color->get_ref<const std::string&>())) return nullptr;
  auto r = jsonWholeNumber(*row, kIntMin, kIntMax);
  auto c = jsonWholeNumber(*column, kIntMin, kIntMax);
  if (!r || !c) return nullptr;
  auto cell = makeCell(color->get<std::string>(), *c, *r);
  if (auto bonus = entry.find("bonus"); bonus != entry.end() && !bonus->is_null()) {
    auto value = jsonWholeNumber(*bonus, 0, kIntMax);
    if (!value) return nullptr;
    cell->bonus = *value;
  }
  if (auto ice = entry.find("isBlocked"); ice != entry.end() && !ice->is_null()) {
    auto value = jsonWholeNumber(*ice, 0, 2);
    if (!value) return nullptr;
    if (*value > 0) cell->isBlocked = *value;
  }
  return cell;
}

}  // namespace

ColorBoard::ColorBoard(int numColumns, int numRows) : Array2D<CellPtr>(numColumns, numRows) {}

std::optional<int> ColorBoard::getRowForNewCell(int column) const {
  for (int row = 1; row <= height(); ++row)
    if (!get(row, column)) return row;
  return std::nullopt;
}

CellPtr ColorBoard::dropColorCell(const CellPtr& cell) {
  if (!cell) return nullptr;
  auto row = getRowForNewCell(cell->column);
  if (!row) return nullptr;
  cell->row = *row;
  set(*row, cell->column, cell);
  return cell;
}

CellPtr ColorBoard::insertCell(const CellPtr& cell, int row, int column) {
  auto list = getAllCellsInColumn(column);
  (void)get(row, column);  // the same bound checks as a plain place
  list.insert(list.begin() + (row - 1), cell);
  CellPtr dropped;
  if (static_cast<int>(list.size()) > height()) {
    dropped = list.back();
    list.pop_back();
  }
  if (cell) cell->column = column;
  setColumn(column, list);
  return dropped;
}

std::vector<CellPtr> ColorBoard::getAllCellsInColumn(int column) const {
  std::vector<CellPtr> list;
  list.reserve(static_cast<std::size_t>(height()));
  for (int row = 1; row <= height(); ++row) list.push_back(get(row, column));
  return list;
}

void ColorBoard::setColumn(int column, const std::vector<CellPtr>& list) {
  for (int row = 1; row <= height(); ++row) {
    CellPtr cell = static_cast<std::size_t>(row) <= list.size() ? list[static_cast<std::size_t>(row - 1)] : nullptr;
    if (cell) {
      cell->row = row;
      cell->column = column;
    }
    set(row, column, std::move(cell));
  }
}

void ColorBoard::setBonus(int row, int column, std::string_view /*color*/, int bonus) {
  if (const auto& cell = get(row, column)) cell->bonus = bonus;
}

void ColorBoard::findCellsWithColor(int row, int column, std::string_view color, CellGroup& group) const {
  const CellPtr& start = get(row, column);
  if (!start || start->locked) return;
  group.add(start);
  static constexpr int kSteps[4][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};  // left, right, up, down
  for (const auto& step : kSteps) {
    int r = row + step[0];
    int c = column + step[1];
    if (!contains(r, c)) continue;
    const CellPtr& next = get(r, c);
    if (!next || next->bonus || next->locked || group.contains(next) || next->color != color) continue;
    group.add(next);
    findCellsWithColor(r, c, color, group);
  }
  if (group.size() >= 5) group.getBonus = static_cast<int>(group.size());
}

void ColorBoard::packColumn(int column) {
  std::vector<CellPtr> kept;
  for (auto& cell : getAllCellsInColumn(column))
    if (cell) kept.push_back(std::move(cell));
  setColumn(column, kept);
}

std::vector<int> ColorBoard::removeCells(const std::vector<CellPtr>& cells) {
  std::set<int> touched;
  for (const auto& cell : cells) {
    if (!cell || !contains(cell->row, cell->column)) continue;
    // Only the record itself leaves: a stale record never empties another cell's place.
    if (get(cell->row, cell->column) != cell) continue;
    set(cell->row, cell->column, nullptr);
    touched.insert(cell->column);
  }
  for (int column : touched) packColumn(column);
  return {touched.begin(), touched.end()};
}

bool ColorBoard::visitCells(const std::function<void(const CellPtr&)>& visitor) const {
  bool empty = true;
  for (int row = 1; row <= height(); ++row) {
    for (int column = 1; column <= width(); ++column) {
      // A copy: the visitor may change the grid.
      CellPtr cell = get(row, column);
      if (!cell) continue;
      empty = false;
      if (visitor) visitor(cell);
    }
  }
  return empty;
}

int ColorBoard::getColumnHeight(int column) const {
  auto row = getRowForNewCell(column);
  return row ? *row - 1 : height();
}

int ColorBoard::getBoardHeight() const {
  int tallest = 0;
  for (int column = 1; column <= width(); ++column) tallest = std::max(tallest, getColumnHeight(column));
  return tallest;
}

nlohmann::json ColorBoard::getData() const {
  nlohmann::json snapshot = nlohmann::json::object();
  for (int row = 1; row <= height(); ++row) {
    for (int column = 1; column <= width(); ++column) {
      const CellPtr& cell = get(row, column);
      if (!cell) continue;
      nlohmann::json entry = {{"color", cell->color}, {"row", row}, {"column", column}};
      if (cell->bonus) entry["bonus"] = *cell->bonus;
      if (cell->isBlocked) entry["isBlocked"] = *cell->isBlocked;
      snapshot[std::to_string(indexOf(row, column))] = std::move(entry);
    }
  }
  return snapshot;
}

int ColorBoard::setData(const nlohmann::json& snapshot) {
  if (!snapshot.is_object() && !snapshot.is_array()) return 0;
  int placed = 0;
  std::set<int> touched;
  for (const auto& entry : snapshot) {
    CellPtr cell = cellFromData(entry);
    if (!cell || !contains(cell->row, cell->column)) continue;
    set(cell->row, cell->column, cell);
    touched.insert(cell->column);
    ++placed;
  }
  // A snapshot with holes (never written by the game) must not leave cells floating.
  for (int column : touched) packColumn(column);
  return placed;
}

std::string ColorBoard::dump() const {
  std::string text;
  for (int row = 1; row <= height(); ++row) {
    for (int column = 1; column <= width(); ++column) {
      const CellPtr& cell = get(row, column);
      if (!cell) {
        text += "0 1 ";
      } else {
        text += cell->color + " ";
        text += (cell->bonus ? std::to_string(*cell->bonus) : std::string("1")) + " ";
      }
    }
    text += "\n";
  }
  return text;
}

}  // namespace tintara
