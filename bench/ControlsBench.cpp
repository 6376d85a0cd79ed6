// What the keyboard and controller side costs per frame: Controls::onFrame on the
// main menu with the focus ring shown (the reachable buttons are worked out and
// the ring follows), and in play with a highlighted bonus cell on a busy board.
// Run from the build folder (its res/ is the game's).
#include <benchmark/benchmark.h>

#include "shell/ControlsFixture.h"

namespace {

using tintara::controlstest::ControlsGame;

void BM_ControlsFrame(benchmark::State& state) {
  const bool inPlay = state.range(0) != 0;
  state.SetLabel(inPlay ? "play, highlight" : "menu, ring");
  ControlsGame game;
  if (inPlay) {
    game.saveGame("super", {"rgbopgx", "boPgrbo", "gorpbgx", "pRgbogr", "bogrpbo", "rgbBpgo"});
    game.play("super");
    game.h().press("b");
  } else {
    game.enterMenu();
    game.h().press("down");
  }
  for (auto _ : state) game.controls().onFrame();
  state.counters["focusable"] = static_cast<double>(tintara::Focus::focusable(game.h()->stage()).size());
}
BENCHMARK(BM_ControlsFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
