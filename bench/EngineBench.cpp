// The platform layer's frame: 300 sprites of 86 px (the board's cell size at
// 720 px wide, with soft rounded corners), each playing a frame sequence and
// moved by tweens that start anew when they end, over a full-screen opaque
// background, on the headless engine at 720 x 1280.
//   BM_EngineFrame300Sprites: one frame of logic (timers, tweens, sprites).
//   BM_RenderFrame300Sprites: the same frame drawn by the software renderer
//     into an off-screen surface.
//   BM_RenderFrame300SpritesTurnedAndFaded: every sprite also turned and
//     half transparent (the slow path of the software renderer), for scale.
//   BM_WindowIdleLoop: the window loop for three seconds with nothing moving;
//     "cpuShare" is the processor time it took per second of wall time (it
//     sleeps to the frame rate, so far below 1). Needs a display, for example
//     xvfb-run -a -s "-screen 0 1280x1024x24" tintara_bench --benchmark_filter=Window
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <SDL_image.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "engine/HeadlessEngine.h"

namespace {

namespace fs = std::filesystem;

constexpr int kCell = 86;
constexpr int kFrames = 5;

// Writes a PNG whose pixel (x, y) is colour(x, y) as 0xAARRGGBB.
template <typename Colour>
fs::path writePng(const fs::path& file, int w, int h, Colour colour) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < w; ++x) row[x] = colour(x, y);
  }
  IMG_SavePNG(s, file.string().c_str());
  SDL_FreeSurface(s);
  return file;
}

// A sheet of five 86 x 86 cells in a private folder.
fs::path sheetFile() {
  static const fs::path path = [] {
    const fs::path dir = fs::temp_directory_path() / ("tintara-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    return writePng(dir / "cells.png", kCell * kFrames, kCell, [](int x, int y) {
      // Rounded corners with a soft edge, as the game's cells have: most
      // pixels opaque, some translucent, the corners clear.
      const int f = x / kCell, cx = x % kCell;
      const double dx = std::max(0.0, std::abs(cx + 0.5 - kCell / 2.0) - (kCell / 2.0 - 12));
      const double dy = std::max(0.0, std::abs(y + 0.5 - kCell / 2.0) - (kCell / 2.0 - 12));
      const double edge = std::clamp(12.5 - std::hypot(dx, dy), 0.0, 1.0);
      const auto a = static_cast<std::uint32_t>(std::lround(edge * 255));
      return a << 24 | static_cast<std::uint32_t>(0x30 * (f + 1)) << 16 | 0x8040u;
    });
  }();
  return path;
}

// A full-screen opaque background, as the game's JPEG.
fs::path backgroundFile() {
  static const fs::path path = writePng(sheetFile().parent_path() / "background.png", 720, 1280, [](int x, int y) {
    return 0xff000000u | static_cast<std::uint32_t>(y / 10) << 8 | static_cast<std::uint32_t>(x / 6);
  });
  return path;
}

struct Scene300 {
  engine::HeadlessEngine h{720, 1280};
  std::mt19937 random{42};
  std::vector<std::shared_ptr<engine::Sprite>> sprites;
  bool turnAndFade = false;

  explicit Scene300(bool turned) : turnAndFade(turned) {
    engine::Engine& e = h.engine();
    e.display().newImage(nullptr, backgroundFile().string(), 360, 640);
    std::vector<engine::SheetFrame> frames;
    for (int i = 0; i < kFrames; ++i) frames.push_back({.x = kCell * i, .y = 0, .width = kCell, .height = kCell});
    auto sheet = e.display().newImageSheet(sheetFile().string(), frames);
    auto board = e.display().newGroup(nullptr);
    for (int i = 0; i < 300; ++i) {
      auto s = e.display().newSprite(board.get(), sheet,
                                     {{.name = "pulse", .start = 1, .count = kFrames, .time = 500, .loopCount = 0}});
      s->setPosition(43 + (i % 8) * 90, 43 + (i / 8) * 33);
      if (turnAndFade) {
        s->setRotation(i * 7 % 360);
        s->setAlpha(0.5);
      }
      s->play();
      sprites.push_back(s);
      move(s);
    }
    h.frames(2);  // pictures loaded, tweens started
  }

  // Tweens to a new place, then again from there, for as long as it runs.
  void move(const std::shared_ptr<engine::Sprite>& s) {
    std::uniform_real_distribution<double> x(43, 677), y(43, 1237), t(150, 600);
    engine::TweenParams p{.time = t(random), .transition = engine::easing::outQuad, .x = x(random), .y = y(random)};
    if (turnAndFade) p.rotation = s->rotation() + 90;
    std::weak_ptr<engine::Sprite> weak = s;
    p.onComplete = [this, weak] {
      if (auto sp = weak.lock()) move(sp);
    };
    h.engine().transition().to(s, std::move(p));
  }
};

void BM_EngineFrame300Sprites(benchmark::State& state) {
  Scene300 scene(false);
  for (auto _ : state) scene.h.frames(1);
  state.counters["tweens"] = static_cast<double>(scene.h.engine().transition().activeCount());
}
BENCHMARK(BM_EngineFrame300Sprites)->Unit(benchmark::kMicrosecond);

void renderFrames(benchmark::State& state, bool turned) {
  Scene300 scene(turned);
  engine::Engine& e = scene.h.engine();
  e.render();  // makes the off-screen surface and the textures
  for (auto _ : state) {
    scene.h.frames(1);
    e.render();
  }
  state.counters["drawn"] = static_cast<double>(e.renderer()->stats().objects);
  state.counters["turnedOrFaded"] = static_cast<double>(e.renderer()->stats().rotatedOrFaded);
}

void BM_RenderFrame300Sprites(benchmark::State& state) { renderFrames(state, false); }
BENCHMARK(BM_RenderFrame300Sprites)->Unit(benchmark::kMillisecond);

void BM_RenderFrame300SpritesTurnedAndFaded(benchmark::State& state) { renderFrames(state, true); }
BENCHMARK(BM_RenderFrame300SpritesTurnedAndFaded)->Unit(benchmark::kMillisecond);

double cpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

void BM_WindowIdleLoop(benchmark::State& state) {
  for (auto _ : state) {
    std::unique_ptr<engine::Engine> e;
    try {
      e = std::make_unique<engine::Engine>(engine::EngineOptions{.width = 360, .height = 640, .headless = false});
    } catch (const std::exception& err) {
      state.SkipWithError(err.what());
      return;
    }
    e->display().newRect(nullptr, 180, 320, 200, 200);
    long frames = 0;
    auto sub = e->runtime().addEnterFrame([&](const engine::FrameEvent&) {
      if (++frames == 180) e->requestExit(0);
    });
    const double cpu0 = cpuSeconds();
    const auto wall0 = std::chrono::steady_clock::now();
    e->run();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    state.counters["cpuShare"] = (cpuSeconds() - cpu0) / wall;
    state.counters["fps"] = static_cast<double>(frames) / wall;
    state.counters["renderer"] = e->renderer() && e->renderer()->isSoftware() ? 0 : 1;  // 1: accelerated
  }
}
BENCHMARK(BM_WindowIdleLoop)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
