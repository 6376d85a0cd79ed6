// The grid's hot path: a board check on a full 7 x 10 grid (flood fill from every cell,
// every group of three or more removed, the columns closed up).
#include <benchmark/benchmark.h>

#include <random>
#include <unordered_set>
#include <vector>

#include "model/ColorBoard.h"
#include "model/Colors.h"

namespace {

using tintara::CellGroup;
using tintara::CellPtr;
using tintara::ColorBoard;

constexpr int kColumns = 7;
constexpr int kRows = 10;

// Fixed records per column, so each iteration starts from the same full grid.
std::vector<std::vector<CellPtr>> fullColumns() {
  std::mt19937 pick(20261223);
  std::uniform_int_distribution<int> color(0, 4);
  std::vector<std::vector<CellPtr>> columns(kColumns);
  for (int c = 0; c < kColumns; ++c)
    for (int r = 0; r < kRows; ++r) columns[c].push_back(tintara::makeCell(tintara::colors[color(pick)], c + 1));
  return columns;
}

// The groups of three or more, each cell tried once as a start.
std::vector<CellPtr> matches(const ColorBoard& board) {
  std::vector<CellPtr> found;
  std::unordered_set<const tintara::Cell*> seen;
  for (int r = 1; r <= board.height(); ++r) {
    for (int c = 1; c <= board.width(); ++c) {
      const CellPtr& cell = board.get(r, c);
      if (!cell || seen.count(cell.get())) continue;
      CellGroup group;
      board.findCellsWithColor(r, c, cell->color, group);
      for (const auto& member : group.cells) seen.insert(member.get());
      if (group.size() >= 3) found.insert(found.end(), group.cells.begin(), group.cells.end());
    }
  }
  return found;
}

void BM_FloodFillFullGrid(benchmark::State& state) {
  const auto columns = fullColumns();
  ColorBoard board(kColumns, kRows);
  std::size_t removed = 0;
  for (auto _ : state) {
    for (int c = 1; c <= kColumns; ++c) board.setColumn(c, columns[c - 1]);
    auto cells = matches(board);
    auto touched = board.removeCells(cells);
    removed += cells.size();
    benchmark::DoNotOptimize(touched.data());
  }
  state.counters["cellsRemoved"] = benchmark::Counter(static_cast<double>(removed), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FloodFillFullGrid);

// The same full grid without the removal: the flood fill alone.
void BM_FloodFillOnlyFullGrid(benchmark::State& state) {
  const auto columns = fullColumns();
  ColorBoard board(kColumns, kRows);
  for (int c = 1; c <= kColumns; ++c) board.setColumn(c, columns[c - 1]);
  for (auto _ : state) {
    auto cells = matches(board);
    benchmark::DoNotOptimize(cells.data());
  }
}
BENCHMARK(BM_FloodFillOnlyFullGrid);

}  // namespace
