// Checking a replay on the model alone: a game of ten minutes of game time,
// parsed and played again (budget: 20 ms on one core); and the bot's whole
// games on the model (budget: 500 games a second on one core, at the pace
// `--autoplay` plays: BM_BotGame per mode; BM_BotGames at other paces).
#include <benchmark/benchmark.h>

#include "model/Bot.h"
#include "model/Replay.h"

namespace {

using namespace tintara::model;

// The payload of the first seeded game that lasts ten minutes (cut there), or the longest.
std::string tenMinuteReplay(double& minutes, std::size_t& inputs) {
  constexpr Ms kTen = 10 * 60 * 1000;
  Replay best;
  for (std::uint32_t seed = 1; seed <= 400 && best.end < kTen; ++seed) {
    Game game(Config{Mode::Super, seed, kColumns, kRows});
    const int shots = Bot().playToEnd(game, kTen);
    if (game.now() > best.end) best = recordReplay(game, nullptr, shots, "2027-01-01T00:00:00Z");
  }
  minutes = static_cast<double>(best.end) / 60000.0;
  inputs = best.inputs.size();
  return writeReplay(best);
}

void BM_VerifyReplay(benchmark::State& state) {
  double minutes = 0;
  std::size_t inputs = 0;
  const std::string payload = tenMinuteReplay(minutes, inputs);
  if (verifyReplay(payload).status != ReplayCheck::Status::Reached) state.SkipWithError("the replay does not verify");
  for (auto _ : state) benchmark::DoNotOptimize(verifyReplay(payload));
  state.counters["game_minutes"] = minutes;
  state.counters["inputs"] = static_cast<double>(inputs);
  state.counters["bytes"] = static_cast<double>(payload.size());
}
BENCHMARK(BM_VerifyReplay)->Unit(benchmark::kMillisecond);

void BM_BotGames(benchmark::State& state) {
  std::uint32_t seed = 1;
  long long games = 0, shots = 0;
  Ms played = 0;
  for (auto _ : state) {
    const Mode mode = static_cast<Mode>(games % 3);
    Game game(Config{mode, seed++, kColumns, kRows});
    shots += Bot(state.range(0)).playToEnd(game);
    played += game.now();
    ++games;
    benchmark::DoNotOptimize(game.score());
  }
  state.counters["games/s"] = benchmark::Counter(static_cast<double>(games), benchmark::Counter::kIsRate);
  state.counters["shots/game"] = static_cast<double>(shots) / static_cast<double>(std::max(1LL, games));
  state.counters["minutes/game"] = static_cast<double>(played) / 60000.0 / static_cast<double>(std::max(1LL, games));
}
BENCHMARK(BM_BotGames)->Arg(250)->Arg(500)->Arg(800)->ArgName("think")->Unit(benchmark::kMicrosecond);

// Whole games of one mode as `tintara --headless --autoplay` plays them: the
// same 50 seeds each iteration, so runs compare.
void BM_BotGame(benchmark::State& state) {
  const auto mode = static_cast<Mode>(state.range(0));
  long long games = 0, shots = 0;
  for (auto _ : state) {
    for (std::uint32_t seed = 1; seed <= 50; ++seed) {
      Game game(Config{mode, seed, kColumns, kRows});
      shots += Bot().playToEnd(game);
      ++games;
      benchmark::DoNotOptimize(game.score());
    }
  }
  state.counters["games/s"] = benchmark::Counter(static_cast<double>(games), benchmark::Counter::kIsRate);
  state.counters["shots/game"] = static_cast<double>(shots) / static_cast<double>(std::max(1LL, games));
}
BENCHMARK(BM_BotGame)
    ->Arg(static_cast<int>(Mode::Classic))
    ->Arg(static_cast<int>(Mode::Super))
    ->Arg(static_cast<int>(Mode::Frozen))
    ->ArgName("mode")
    ->Unit(benchmark::kMillisecond);

}  // namespace
