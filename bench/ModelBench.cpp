// The rules alone: whole games of the seeded player per mode (budget: 20,000
// shots a second on one core), and one frame of advance() on a board nine rows
// deep (budget: 5 us).
#include <benchmark/benchmark.h>

#include "model/Autoplay.h"
#include "model/Game.h"

namespace {

using tintara::model::Autoplay;
using tintara::model::Config;
using tintara::model::Game;
using tintara::model::Mode;
using tintara::model::Record;

void BM_ModelGame(benchmark::State& state) {
  const auto mode = static_cast<Mode>(state.range(0));
  std::uint32_t seed = 1;
  long long shots = 0, games = 0;
  for (auto _ : state) {
    Game game(Config{mode, seed, 7, 10});
    Autoplay player(seed);
    shots += player.playToEnd(game);
    ++games;
    ++seed;
    benchmark::DoNotOptimize(game.score());
  }
  state.counters["shots/s"] = benchmark::Counter(static_cast<double>(shots), benchmark::Counter::kIsRate);
  state.counters["games/s"] = benchmark::Counter(static_cast<double>(games), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ModelGame)->Arg(static_cast<int>(Mode::Classic))->Arg(static_cast<int>(Mode::Super))->Arg(static_cast<int>(Mode::Frozen))->ArgName("mode");

// Nine full rows of 7 in which no three of one colour touch.
Record deepBoard() {
  static const char* kPalette[] = {"r", "g", "b", "o", "p"};
  Record record;
  for (int r = 1; r <= 9; ++r)
    for (int c = 1; c <= 7; ++c)
      record.board[std::to_string((r - 1) * 7 + c)] = {{"color", kPalette[(r + 2 * c) % 5]}, {"row", r}, {"column", c}};
  return record;
}

// A frame of 16 ms at a time, a shot every twentieth frame; the game starts
// again (outside the timing) when it is over.
void BM_ModelAdvanceFrameFullBoard(benchmark::State& state) {
  const Record record = deepBoard();
  std::uint32_t seed = 1;
  auto game = std::make_unique<Game>(Config{Mode::Super, seed, 7, 10}, record);
  int frame = 0;
  for (auto _ : state) {
    if (game->isOver()) {
      state.PauseTiming();
      game = std::make_unique<Game>(Config{Mode::Super, ++seed, 7, 10}, record);
      state.ResumeTiming();
    }
    benchmark::DoNotOptimize(game->advance(16));
    if (++frame % 20 == 0 && game->canShoot()) benchmark::DoNotOptimize(game->shoot(frame / 20 % 7 + 1));
  }
}
BENCHMARK(BM_ModelAdvanceFrameFullBoard);

}  // namespace
