// A frame of a flung list of 200 virtual rows: the glide step, the render
// window's builds and drops, and (in the drawn variant) the software drawing.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/display/Text.h"
#include "ui/HeadlessUiFixture.h"
#include "ui/ListItem.h"
#include "ui/NewList.h"

namespace {

using namespace tintara;
using engine::TouchPhase;

constexpr int kRows = 200;
constexpr double kRowHeight = 120;

// Each row is registered as a builder rather than as an object, and initRender runs once all 200
// are in.
std::shared_ptr<NewList> makeList() {
  auto list = std::make_shared<NewList>();
  app().stage().root().insert(list);
  list->setX(360);
  for (int i = 1; i <= kRows; ++i) {
    // The index is captured by value because the builder can run after this loop has moved on.
    list->addItem([i]() -> DisplayObjectPtr {
      auto ctx = app().display().context();
      auto row = std::make_shared<ListItem>();
      auto bg = std::make_shared<engine::Rect>(ctx, 700, kRowHeight - 10);
      // Red cycles through five shades from 40 to 160; row 7 gives 40 + 2 * 30 = 100.
      bg->setFillColor(40 + i % 5 * 30, 60, 120);
      row->insert(bg);
      engine::TextOptions label;
      label.text = "Row " + std::to_string(i);
      label.fontSize = 34;
      row->insert(std::make_shared<engine::Text>(ctx, label));
      return row;
    });
  }
  list->initRender();
  return list;
}

// A fast swipe towards the far end: the glide starts at the speed limit.
void fling(engine::HeadlessEngine& h, NewList& list, bool up) {
  // Each of the three frames carries three moves of 50 px, so an upward swipe goes from 1200 to
  // 750 and a downward one from 100 to 550.
  const double dy = up ? -150 : 150;
  double y = up ? 1200 : 100;
  h.touch(TouchPhase::Began, 360, y);
  for (int i = 0; i < 3; ++i) {
    h.frames(1);
    for (int k = 0; k < 3; ++k) h.touch(TouchPhase::Moved, 360, y += dy / 3);
  }
  h.frames(1);
  h.touch(TouchPhase::Ended, 360, y);
  benchmark::DoNotOptimize(list.velocity());
}

void flungFrames(benchmark::State& state, bool draw) {
  uitest::HeadlessUi ui;
  auto list = makeList();
  ui.h.advance(100);
  bool up = true;
  fling(ui.h, *list, up);
  for (auto _ : state) {
    // A stopped glide is flung again with the clock paused, so the settling and the swipe's own
    // frames stay out of the result. The direction turns only once row 200 or row 1 is reached; a
    // stop in between goes on the same way.
    if (!list->isGliding()) {
      state.PauseTiming();
      if (list->lastIndex() == kRows) up = false;
      if (list->firstIndex() == 1) up = true;
      ui.h.advance(400);  // any spring-back settles
      fling(ui.h, *list, up);
      state.ResumeTiming();
    }
    ui.h.frames(1);
    if (draw) ui.h->render();
  }
  // A single reading after the last frame, not an average.
  state.counters["liveRows"] = list->renderedCount();
  list->stop();
}

void BM_ListFlingFrame(benchmark::State& state) { flungFrames(state, false); }
void BM_ListFlingFrameDrawn(benchmark::State& state) { flungFrames(state, true); }

}  // namespace

BENCHMARK(BM_ListFlingFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ListFlingFrameDrawn)->Unit(benchmark::kMicrosecond);
