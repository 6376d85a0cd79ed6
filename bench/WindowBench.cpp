// The window loop on representative scenes built from the game's own art
// (the generated res/ beside the build, atlases through TextureManager):
//   BM_WindowIdleMenu: 518 x 921, the background, ten streaks drifting on
//     looping tweens stepping every other frame, and eight buttons;
//   BM_WindowStaticPopup: the same screen still, a popup open over it;
//   BM_WindowPlayFrame: 720 x 1280, the background, 84 cells, 30 interface
//     sprites, cells fading, two turning, score pops rising.
// Arguments: renderer (0 automatic, 1 software, 2 accelerated), draw on demand
// (0 off, 1 on). Counters: cpuShare (processor time of the whole process per
// second of wall time), fps (frames drawn per second), frameMs (step + draw +
// present of a drawn frame), maxFrameMs, rssMB (resident memory at the end).
// Needs a display, for example
//   xvfb-run -a -s "-screen 0 1280x1024x24" tintara_bench --benchmark_filter=Window
// and is skipped without one. TINTARA_WINDOW_BENCH_SECONDS sets the run (3 s).
#include <benchmark/benchmark.h>

#include "BenchResources.h"

#include <SDL.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "base/Services.h"
#include "engine/Engine.h"
#include "engine/display/Display.h"
#include "shell/LiveWallpaper.h"
#include "shell/Startup.h"
#include "ui/Globals.h"
#include "ui/TextureManager.h"

namespace {

namespace fs = std::filesystem;

double cpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double residentMB() {
  std::ifstream in("/proc/self/status");
  std::string key;
  while (in >> key) {
    if (key == "VmRSS:") {
      double kb = 0;
      in >> kb;
      return kb / 1024;
    }
    in.ignore(1 << 12, '\n');
  }
  return 0;
}

double runSeconds() {
  const char* env = std::getenv("TINTARA_WINDOW_BENCH_SECONDS");
  return env ? std::max(0.5, std::atof(env)) : 3.0;
}

enum class Scene { IdleMenu, StaticPopup, Play };

using Sprite = std::shared_ptr<engine::Sprite>;

Sprite place(engine::Group* parent, const std::string& name, double x, double y) {
  auto s = tintara::TextureManager::getSprite(name);
  parent->insert(s);
  s->setPosition(x, y);
  return s;
}

// A streak that crosses the screen and starts again, for ever; with a step, it
// moves only on multiples of it (as the menu's wallpaper does).
void drift(engine::Engine& e, const Sprite& streak, double width, double ms, double stepMs = 0) {
  streak->setX(-60);
  e.transition().to(streak, {.time = ms,
                             .x = width + 60,
                             .onComplete = [&e, width, ms, stepMs](engine::DisplayObject& t) {
                               auto self = std::static_pointer_cast<engine::Sprite>(t.shared_from_this());
                               drift(e, self, width, ms, stepMs);
                             },
                             .stepMs = stepMs});
}

// Alpha (or rotation) back and forth, for ever.
void pulse(engine::Engine& e, const std::shared_ptr<engine::DisplayObject>& o, bool turn, double ms) {
  engine::TweenParams p{.time = ms};
  if (turn) {
    p.rotation = o->rotation() + 90;
  } else {
    p.alpha = o->alpha() > 0.5 ? 0.2 : 1.0;
  }
  p.onComplete = [&e, turn, ms](engine::DisplayObject& t) { pulse(e, t.shared_from_this(), turn, ms); };
  e.transition().to(o, p);
}

// A score pop rising and fading, then another.
void pop(engine::Engine& e, const Sprite& s, double x, double y) {
  s->setPosition(x, y);
  s->setAlpha(1);
  e.transition().to(s, {.time = 700, .y = y - 120, .alpha = 0.0, .onComplete = [&e, x, y](engine::DisplayObject& t) {
                          pop(e, std::static_pointer_cast<engine::Sprite>(t.shared_from_this()), x, y);
                        }});
}

void buildMenu(engine::Engine& e, bool still) {
  using tintara::TextureManager;
  TextureManager::loadAtlas("mainmenuTexture_hd");
  TextureManager::loadAtlas("imageTexture_hd");
  const double w = e.contentWidth(), h = e.contentHeight();
  e.display().newImage(nullptr, "gfx/image/hd/main_bg.jpg", w / 2, h / 2);
  auto layer = e.display().newGroup(nullptr);
  const char* lines[] = {"red_line.png", "green_line.png", "blue_line.png", "orange_line.png", "purple_line.png"};
  for (int i = 0; i < 10; ++i) {
    auto streak = place(layer.get(), lines[i % 5], 40 + i * 45, 80 + i * 80);
    if (!still) drift(e, streak, w, 4000 + 600 * i, tintara::LiveWallpaper::kStepMs);
  }
  auto buttons = e.display().newGroup(nullptr);
  const char* names[] = {"game_title.png", "play_normal.png",  "classic_normal.png", "super_normal.png",
                         "help_normal.png", "exit_normal.png", "bgm_on.png",         "sfx_on.png"};
  for (int i = 0; i < 8; ++i) place(buttons.get(), names[i], w / 2 + (i >= 6 ? (i - 6.5) * 120 : 0), 120 + i * 95);
  if (still) {
    auto popup = e.display().newGroup(nullptr);
    auto shade = e.display().newRect(popup.get(), w / 2, h / 2, w, h);
    shade->setFillColor(engine::Color{0, 0, 0, 0.6});
    place(popup.get(), "noti_content.png", w / 2, h / 2);
    place(popup.get(), "quit_label.png", w / 2, h / 2 - 80);
    place(popup.get(), "ok_normal.png", w / 2 - 90, h / 2 + 90);
    place(popup.get(), "cancel_normal.png", w / 2 + 90, h / 2 + 90);
  }
}

void buildPlay(engine::Engine& e) {
  using tintara::TextureManager;
  TextureManager::loadAtlas("ingameTexture_hd");
  TextureManager::loadAtlas("imageTexture_hd");
  const double w = e.contentWidth(), h = e.contentHeight();
  e.display().newImage(nullptr, "gfx/image/hd/main_bg.jpg", w / 2, h / 2);
  auto board = e.display().newGroup(nullptr);
  const char* cells[] = {"red.png", "green.png", "blue.png", "orange.png", "purple.png"};
  const double cell = 86 * w / 640;
  for (int row = 0; row < 12; ++row)
    for (int col = 0; col < 7; ++col) {
      auto c = place(board.get(), cells[(row * 7 + col * 3) % 5], w / 2 + (col - 3) * cell, h - 60 - row * cell);
      if ((row * 7 + col) % 14 == 0) pulse(e, c, false, 400);
    }
  auto ui = e.display().newGroup(nullptr);
  place(ui.get(), "top_bar_bg.png", w / 2, 30);
  for (int i = 0; i < 6; ++i) place(ui.get(), "top_bar_red.png", 80 + i * 100, 30);
  for (int i = 0; i < 8; ++i) place(ui.get(), std::to_string(i) + "_score.png", 200 + i * 40, 90);
  for (int i = 0; i < 8; ++i) place(ui.get(), std::to_string(i) + "_next.png", 60 + i * 40, 140);
  for (int i = 0; i < 5; ++i) place(ui.get(), "star_1.png", 420 + i * 50, 140);
  place(ui.get(), "pause_normal.png", w - 60, 90);
  place(ui.get(), "next_bg.png", 60, 200);
  pulse(e, place(ui.get(), "bonus_clock.png", w - 60, 200), true, 500);
  pulse(e, place(ui.get(), "slowtime.png", w - 140, 200), true, 700);
  auto pops = e.display().newGroup(nullptr);
  for (int i = 0; i < 3; ++i) pop(e, place(pops.get(), "score_" + std::to_string(i + 1) + ".png", 0, 0), 200 + i * 150, 700);
  auto banner = place(pops.get(), "level_up.png", w / 2, h / 2);
  drift(e, banner, w, 1500);
}

void runWindow(benchmark::State& state, Scene scene) {
  const auto renderer = static_cast<engine::RendererChoice>(state.range(0));
  const bool onDemand = state.range(1) != 0;
  const bool play = scene == Scene::Play;
  for (auto _ : state) {
    // A run of its own: its services made before the engine and dropped after it.
    tintara::Services services;
    std::unique_ptr<engine::Engine> e;
    engine::EngineOptions o{.width = play ? 720 : 518, .height = play ? 1280 : 921, .headless = false};
    o.renderer = renderer;
    o.drawOnDemand = onDemand;
    o.system.resourceDirectory = bench::generatedRes("res");
    o.system.documentsDirectory = fs::temp_directory_path() / "tintara-window-bench";
    try {
      e = std::make_unique<engine::Engine>(o);
    } catch (const std::exception& err) {
      state.SkipWithError(err.what());
      return;
    }
    auto startup = tintara::startup(*e, false);
    if (play) {
      buildPlay(*e);
    } else {
      buildMenu(*e, scene == Scene::StaticPopup);
    }
    // A first drawn frame, then the measured run.
    e->frame();
    const double seconds = runSeconds();
    e->timer().performWithDelay(seconds * 1000, [&] { e->requestExit(0); });
    const engine::FrameStats before = e->frameStats();
    const double cpu0 = cpuSeconds();
    const auto wall0 = std::chrono::steady_clock::now();
    e->run();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    const engine::FrameStats& s = e->frameStats();
    const long draws = s.draws - before.draws;
    state.counters["cpuShare"] = (cpuSeconds() - cpu0) / wall;
    state.counters["fps"] = static_cast<double>(draws) / wall;
    state.counters["frameMs"] =
        draws ? (s.logicMs + s.drawMs + s.presentMs - before.logicMs - before.drawMs - before.presentMs) / draws : 0;
    state.counters["drawMs"] = draws ? (s.drawMs - before.drawMs) / draws : 0;
    state.counters["presentMs"] = draws ? (s.presentMs - before.presentMs) / draws : 0;
    state.counters["maxFrameMs"] = s.maxFrameMs;
    state.counters["rssMB"] = residentMB();
    state.SetLabel(e->renderer() && e->renderer()->isSoftware() ? "software" : "accelerated");
    startup.reset();
    tintara::unbindApp();
  }
}

void BM_WindowIdleMenu(benchmark::State& state) { runWindow(state, Scene::IdleMenu); }
void BM_WindowStaticPopup(benchmark::State& state) { runWindow(state, Scene::StaticPopup); }
void BM_WindowPlayFrame(benchmark::State& state) { runWindow(state, Scene::Play); }

#define WINDOW_ARGS ArgNames({"renderer", "onDemand"})->Args({0, 1})->Args({1, 1})->Args({2, 1})->Args({1, 0})->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime()
BENCHMARK(BM_WindowIdleMenu)->WINDOW_ARGS;
BENCHMARK(BM_WindowStaticPopup)->WINDOW_ARGS;
BENCHMARK(BM_WindowPlayFrame)->WINDOW_ARGS;

}  // namespace
