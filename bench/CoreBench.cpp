// The game board as the view of a game on the headless engine (nothing is
// drawn): one frame of play on a full board, and a five-step cascade shown.
#include <benchmark/benchmark.h>

#include "core/BoardFixture.h"

namespace {

using tintara::CellPtr;
using tintara::ColorCell;
using tintara::coretest::BoardFixture;
using tintara::coretest::BoardSetup;

// Fills every column to one below the top without a group.
void fillBoard(BoardFixture& f) {
  const int rows = f.board->numRows() - 1;
  std::vector<std::string> grid;
  for (int r = 0; r < rows; ++r) {
    std::string line;
    for (int c = 0; c < f.board->numColumns(); ++c) line += "rgbop"[(r + 2 * c) % 5];
    grid.push_back(line);
  }
  f.setGrid(grid);
}

void BM_PlayFrameFullBoard(benchmark::State& state) {
  BoardFixture f(BoardSetup{"super", 7, 13, 1});
  fillBoard(f);
  int frame = 0;
  for (auto _ : state) {
    // Every cell is on the move all the time: each 150 ms move is restarted
    // from a spot off its place as it ends.
    if (frame++ % 9 == 0) {
      f.board->grid().visitCells([&](const CellPtr& cell) {
        if (auto object = ColorCell::of(*cell)) object->setY(object->y() + 40);
      });
      f.board->play({{f.game->now(), tintara::model::MoveStarted{}}});
    }
    f.h.frames(1);
  }
  state.counters["cells"] = static_cast<double>(f.board->numColumns() * (f.board->numRows() - 1));
}
BENCHMARK(BM_PlayFrameFullBoard)->Unit(benchmark::kMicrosecond);

// Its one group sets off five removals in a row.
const std::vector<std::string> kCascade5 = {"rrobgb", "rbgboo", "bgbggb", "grr..r",
                                            "rog..b", "bro..o", "b.r..b", "..o..b"};

void BM_CheckBoardCascade5(benchmark::State& state) {
  BoardFixture f(BoardSetup{"classic", 7, 10, 1});
  const engine::Json snap = f.snapshot(kCascade5);
  for (auto _ : state) {
    state.PauseTiming();
    f.newBoard(BoardSetup{"classic", 7, 10, 1});
    tintara::model::Record r;
    r.board = snap;
    f.start(r);
    f.clearLog();
    state.ResumeTiming();
    f.settle();
    if (f.all<tintara::model::Scored>().size() != 5) state.SkipWithError("the board did not cascade five times");
  }
}
BENCHMARK(BM_CheckBoardCascade5)->Unit(benchmark::kMillisecond);

}  // namespace
