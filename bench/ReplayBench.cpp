// Checking a replay on the model alone: a game of ten minutes of game time,
// parsed and played again (budget: 20 ms on one core).
#include <benchmark/benchmark.h>

#include "model/Autoplay.h"
#include "model/Replay.h"

namespace {

using namespace tintara::model;

// The payload of the first seeded game that lasts ten minutes (cut there), or the longest.
std::string tenMinuteReplay(double& minutes, std::size_t& inputs) {
  constexpr Ms kTen = 10 * 60 * 1000;
  Replay best;
  for (std::uint32_t seed = 1; seed <= 400 && best.end < kTen; ++seed) {
    Game game(Config{Mode::Super, seed, kColumns, kRows});
    Autoplay player(seed);
    int shots = countShots(game.opening());
    while (!game.isOver() && game.now() < kTen) shots += countShots(player.turn(game));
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

}  // namespace
