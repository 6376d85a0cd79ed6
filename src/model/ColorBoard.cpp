#include "model/ColorBoard.h"

#include <algorithm>
#include <limits>
#include <set>
#include <vector>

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

// A record a fill may take beyond its start: a plain cell, not locked.
bool joins(const CellPtr& cell) { return cell && !cell->bonus && !cell->locked; }

// The places a fill may still take, as a colour number (0 where none may), and
// the places it took in order. One per thread, reused: every check runs fills.
struct FillScratch {
  std::vector<int> open;
  std::vector<std::size_t> order;
  std::vector<std::string_view> colors;  // the longer codes, numbered 257 up
};

FillScratch& fillScratch() {
  thread_local FillScratch scratch;
  return scratch;
}

// The flood fill from the slot `at`, taken whatever it holds, then depth first
// left, right, up, down into every open place of `color`, on a grid w x h.
void fill(std::size_t at, int color, std::size_t w, std::size_t h, FillScratch& f) {
  f.open[at] = 0;
  f.order.push_back(at);
  const std::size_t row = at / w, column = at % w;
  if (column > 0 && f.open[at - 1] == color) fill(at - 1, color, w, h, f);
  if (column + 1 < w && f.open[at + 1] == color) fill(at + 1, color, w, h, f);
  if (row > 0 && f.open[at - w] == color) fill(at - w, color, w, h, f);
  if (row + 1 < h && f.open[at + w] == color) fill(at + w, color, w, h, f);
}

}  // namespace

ColorBoard::ColorBoard(int numColumns, int numRows) : Array2D<CellPtr>(numColumns, numRows) {}

std::optional<int> ColorBoard::getRowForNewCell(int column) const {
  const int h = getColumnHeight(column);
  if (h >= height()) return std::nullopt;
  return h + 1;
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
  (void)get(row, column);  // the same bound checks as a plain place
  // Each place from the bottom up takes the record above it; the bottom one falls out.
  CellPtr dropped = get(height(), column);
  for (int r = height(); r > row; --r) set(r, column, get(r - 1, column));
  set(row, column, cell);
  for (int r = 1; r <= height(); ++r) {
    if (const CellPtr& c = get(r, column)) {
      c->row = r;
      c->column = column;
    }
  }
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

const std::vector<std::size_t>* ColorBoard::fillOf(int row, int column, std::string_view color,
                                                   const CellGroup* taken) const {
  const std::size_t at = slot(row, column);
  const CellPtr& start = places()[at];
  if (!start || start->locked) return nullptr;
  FillScratch& f = fillScratch();
  f.open.resize(places().size());
  for (std::size_t i = 0; i < places().size(); ++i) {
    const CellPtr& cell = places()[i];
    f.open[i] = joins(cell) && sameColor(cell->color, color) && !(taken && taken->contains(cell));
  }
  f.order.clear();
  fill(at, 1, static_cast<std::size_t>(width()), static_cast<std::size_t>(height()), f);
  return &f.order;
}

void ColorBoard::findCellsWithColor(int row, int column, std::string_view color, CellGroup& group) const {
  const std::vector<std::size_t>* taken = fillOf(row, column, color, &group);
  if (!taken) return;
  group.add(get(row, column));
  for (std::size_t i : *taken) group.add(places()[i]);
  if (group.size() >= 5) group.getBonus = static_cast<int>(group.size());
}

std::size_t ColorBoard::groupSize(int row, int column, std::string_view color) const {
  const std::vector<std::size_t>* taken = fillOf(row, column, color, nullptr);
  return taken ? taken->size() : 0;
}

std::vector<CellGroup> ColorBoard::findGroups(std::size_t minSize) const {
  // Each place that may join a group gets the number of its colour: a one-letter
  // code its letter's, a longer one 257 up, in the order they first come.
  FillScratch& f = fillScratch();
  const std::size_t size = places().size();
  const auto w = static_cast<std::size_t>(width()), h = static_cast<std::size_t>(height());
  f.open.resize(size);
  f.colors.clear();
  for (std::size_t i = 0; i < size; ++i) {
    const CellPtr& cell = places()[i];
    if (!joins(cell)) {
      f.open[i] = 0;
      continue;
    }
    const std::string& color = cell->color;
    if (color.size() == 1) {
      f.open[i] = static_cast<unsigned char>(color[0]) + 1;
      continue;
    }
    std::size_t n = 0;
    while (n < f.colors.size() && f.colors[n] != color) ++n;
    if (n == f.colors.size()) f.colors.push_back(color);
    f.open[i] = static_cast<int>(n) + 257;
  }
  // A place one fill took is in no other: its group is the same from any member.
  std::vector<CellGroup> groups;
  for (std::size_t i = 0; i < size; ++i) {
    if (f.open[i] == 0) continue;
    f.order.clear();
    fill(i, f.open[i], w, h, f);
    if (f.order.size() < minSize) continue;
    CellGroup& group = groups.emplace_back();
    group.cells.reserve(f.order.size());
    for (std::size_t at : f.order) group.add(places()[at]);
    if (group.size() >= 5) group.getBonus = static_cast<int>(group.size());
  }
  return groups;
}

bool ColorBoard::empty() const {
  return std::none_of(places().begin(), places().end(), [](const CellPtr& cell) { return cell != nullptr; });
}

void ColorBoard::packColumn(int column) {
  int to = 1;
  for (int row = 1; row <= height(); ++row) {
    const CellPtr& cell = get(row, column);
    if (!cell) continue;
    cell->row = to;
    cell->column = column;
    if (row != to) {
      set(to, column, cell);
      set(row, column, nullptr);
    }
    ++to;
  }
}

std::vector<int> ColorBoard::removeCells(const std::vector<CellPtr>& cells) {
  std::vector<char> touched(static_cast<std::size_t>(width()) + 1, 0);
  for (const auto& cell : cells) {
    if (!cell || !contains(cell->row, cell->column)) continue;
    // Only the record itself leaves: a stale record never empties another cell's place.
    if (get(cell->row, cell->column) != cell) continue;
    set(cell->row, cell->column, nullptr);
    touched[static_cast<std::size_t>(cell->column)] = 1;
  }
  std::vector<int> columns;
  for (int column = 1; column <= width(); ++column) {
    if (!touched[static_cast<std::size_t>(column)]) continue;
    packColumn(column);
    columns.push_back(column);
  }
  return columns;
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

const std::vector<int>& ColorBoard::heights() const {
  if (heightsAt_ == changes()) return heights_;
  // Each column's rows above its first empty place.
  const auto w = static_cast<std::size_t>(width()), size = places().size();
  heights_.assign(w, 0);
  for (std::size_t c = 0; c < w; ++c) {
    std::size_t at = c;
    while (at < size && places()[at]) at += w;
    heights_[c] = static_cast<int>(at / w);
  }
  heightsAt_ = changes();
  return heights_;
}

int ColorBoard::getColumnHeight(int column) const {
  if (height() == 0) return 0;
  (void)slot(1, column);  // the same bound checks as a plain place
  return heights()[static_cast<std::size_t>(column - 1)];
}

int ColorBoard::getBoardHeight() const {
  const std::vector<int>& h = heights();
  return h.empty() ? 0 : *std::max_element(h.begin(), h.end());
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
