// The cost of delayed calls per frame: unowned against owned by a display
// object (a weak lock per call and frame).
#include <benchmark/benchmark.h>

#include "engine/HeadlessEngine.h"

namespace {

// `n` calls, due every frame (delay 0) or waiting (a long delay); one frame
// stepped per iteration.
void timerFrame(benchmark::State& state, bool owned) {
  engine::HeadlessEngine h(720, 1280);
  auto& e = h.engine();
  auto owner = e.display().newRect(nullptr, 0, 0, 1, 1);
  const int n = static_cast<int>(state.range(0));
  const double delay = static_cast<double>(state.range(1));
  long calls = 0;
  for (int i = 0; i < n; ++i) {
    if (owned) {
      e.timer().performWithDelay(*owner, delay, [&calls] { ++calls; }, 0);
    } else {
      e.timer().performWithDelay(delay, [&calls] { ++calls; }, 0);
    }
  }
  double now = 0;
  for (auto _ : state) {
    now += 1000.0 / 60;
    e.timer().update(now);
  }
  benchmark::DoNotOptimize(calls);
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_TimerFrameUnowned(benchmark::State& state) { timerFrame(state, false); }
void BM_TimerFrameOwned(benchmark::State& state) { timerFrame(state, true); }
BENCHMARK(BM_TimerFrameUnowned)->Args({200, 0})->Args({200, 1000000000});
BENCHMARK(BM_TimerFrameOwned)->Args({200, 0})->Args({200, 1000000000});

}  // namespace
