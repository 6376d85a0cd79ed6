// The window back-end on whatever video driver the environment gives (the
// tests run on SDL's dummy driver, which has only the software renderer).
// The loop is ended by frame count, not by time.
#include <gtest/gtest.h>

#include <SDL_image.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <stdexcept>
#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "engine/Engine.h"
#include "engine/runtime/Clock.h"
#include "engine/sdl/SdlEvents.h"

using namespace engine;

namespace {

std::unique_ptr<Engine> openWindow(EngineOptions options) {
  options.headless = false;
  try {
    return std::make_unique<Engine>(std::move(options));
  } catch (const std::runtime_error&) {
    return nullptr;
  }
}

TEST(WindowTest, RunSendsStartStepsFramesAndEndsWithExit) {
  auto e = openWindow({.width = 90, .height = 160});
  if (!e) GTEST_SKIP() << "no video driver";
  ASSERT_NE(e->renderer(), nullptr);  // a window draws from the start, software at worst
  EXPECT_EQ(e->manualClock(), nullptr);
  std::vector<std::string> system;
  auto sysSub = e->runtime().addSystemListener([&](const SystemEvent& s) {
    system.push_back(std::string(s.name()) + "@" + std::to_string(e->runtime().frameCount()));
    return false;
  });
  auto square = e->display().newRect(nullptr, 45, 80, 20, 20);
  bool moved = false;
  e->transition().to(square, {.time = 0, .x = 10.0, .onComplete = [&] { moved = true; }});
  long frames = 0;
  double lastTime = -1;
  bool timeAdvances = true;
  auto frameSub = e->runtime().addEnterFrame([&](const FrameEvent& f) {
    timeAdvances = timeAdvances && f.timeMs > lastTime;
    lastTime = f.timeMs;
    if (++frames == 5) e->requestExit(3);
  });
  EXPECT_EQ(e->run(), 3);
  EXPECT_EQ(frames, 5);
  EXPECT_TRUE(timeAdvances);
  EXPECT_TRUE(moved);
  EXPECT_EQ(system, (std::vector<std::string>{"applicationStart@0", "applicationExit@5"}));

  const auto shot = enginetest::scratchDir() / "window.png";
  ASSERT_TRUE(e->screenshot(shot.string()));
  SDL_Surface* s = IMG_Load(shot.string().c_str());
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->w, 90);
  EXPECT_EQ(s->h, 160);
  SDL_FreeSurface(s);
}

TEST(WindowTest, SoftwareRendererOnRequest) {
  auto e = openWindow({.width = 60, .height = 100, .forceSoftwareRenderer = true});
  if (!e) GTEST_SKIP() << "no video driver";
  ASSERT_NE(e->renderer(), nullptr);
  EXPECT_TRUE(e->renderer()->isSoftware());
  e->requestExit(0);
  EXPECT_EQ(e->run(), 0);  // asked to leave before it began: start and exit, no frame
  EXPECT_EQ(e->runtime().frameCount(), 0);
}

// Without a size the window asks the game for one from the display's usable
// area, with video started once for both.
TEST(WindowTest, AWindowWithoutASizeTakesTheOneFittedToTheDisplay) {
  std::vector<std::pair<int, int>> asked;
  EngineOptions options{.width = 0, .height = 0};
  options.fitWindow = [&](int w, int h) {
    asked.emplace_back(w, h);
    return std::pair{72, 128};
  };
  auto e = openWindow(std::move(options));
  if (!e) GTEST_SKIP() << "no video driver";
  SDL_Rect usable{};
  ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &usable), 0);
  EXPECT_EQ(asked, (std::vector<std::pair<int, int>>{{usable.w, usable.h}}));
  EXPECT_EQ(e->contentWidth(), 72);
  EXPECT_EQ(e->contentHeight(), 128);
  int w = 0, h = 0;
  SDL_GetWindowSize(SDL_RenderGetWindow(e->renderer()->sdl()), &w, &h);
  EXPECT_EQ(std::pair(w, h), std::pair(72, 128));
}

// Game controllers start after the first frame is shown, not before it.
TEST(WindowTest, ControllersStartOnceTheFirstFrameIsOnTheScreen) {
  if (SDL_WasInit(SDL_INIT_GAMECONTROLLER)) GTEST_SKIP() << "controllers started elsewhere in this process";
  auto e = openWindow({.width = 60, .height = 100});
  if (!e) GTEST_SKIP() << "no video driver";
  {
    SdlEventPump pump(*e);
    pump.poll();
    EXPECT_FALSE(SDL_WasInit(SDL_INIT_GAMECONTROLLER)) << "nothing drawn yet";
    ASSERT_TRUE(e->frame());
    pump.poll();
    EXPECT_TRUE(SDL_WasInit(SDL_INIT_GAMECONTROLLER));
  }
  EXPECT_FALSE(SDL_WasInit(SDL_INIT_GAMECONTROLLER)) << "and stop with the pump";
}

// The first frame is on the screen before anything waiting for the window is
// read; the events are handled right after it.
TEST(WindowTest, TheFirstFrameIsShownBeforeTheFirstEventsAreRead) {
  auto e = openWindow({.width = 60, .height = 100});
  if (!e) GTEST_SKIP() << "no video driver";
  std::vector<std::string> seen;
  auto frames = e->runtime().addEnterFrame([&](const FrameEvent& f) {
    seen.push_back("frame " + std::to_string(f.frame) + (e->frameStats().draws ? " after a draw" : ""));
  });
  auto keys = e->runtime().addKeyListener([&](const KeyEvent& k) {
    seen.push_back(std::string("key ") + keyPhaseName(k.phase) + (e->frameStats().firstPresentMs >= 0 ? " after the first present" : ""));
    if (k.phase == KeyPhase::Up) e->requestExit(0);
    return true;
  });
  for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
    SDL_Event ev{};
    ev.type = type;
    ev.key.keysym.sym = SDLK_SPACE;
    SDL_PushEvent(&ev);
  }
  EXPECT_EQ(e->run(), 0);
  ASSERT_GE(seen.size(), 3u);
  EXPECT_EQ(seen[0], "frame 1");
  // A first frame slower than a frame's time (a loaded machine) has the idle
  // frames it covered stepped before the events: only the keys' order counts.
  std::vector<std::string> keysSeen;
  for (const auto& entry : seen)
    if (entry.starts_with("key ")) keysSeen.push_back(entry);
  EXPECT_EQ(keysSeen, (std::vector<std::string>{"key down after the first present", "key up after the first present"}));
  int minW = 0, minH = 0;
  SDL_GetWindowMinimumSize(SDL_RenderGetWindow(e->renderer()->sdl()), &minW, &minH);
  EXPECT_EQ(std::pair(minW, minH), std::pair(15, 25)) << "a quarter of the content, set once running";
}

TEST(WindowTest, SystemClockStandsStillWhilePaused) {
  SystemClock clock;
  clock.pause();
  const double at = clock.nowMs();
  EXPECT_TRUE(clock.paused());
  EXPECT_EQ(clock.nowMs(), at);
  clock.pause();  // twice is once
  EXPECT_EQ(clock.nowMs(), at);
  clock.resume();
  EXPECT_GE(clock.nowMs(), at);
  clock.resume();
  EXPECT_FALSE(clock.paused());
}

// With a fixed step the window's frames keep the headless clock: each one is
// one frame later, so a script sees the same times as it does headless.
TEST(WindowTest, FixedStepMovesTheClockOneFramePerFrame) {
  auto e = openWindow({.width = 60, .height = 100, .frameRate = 50, .fixedStep = true});
  if (!e) GTEST_SKIP() << "no video driver";
  ASSERT_NE(e->manualClock(), nullptr);
  std::vector<double> times;
  auto frameSub = e->runtime().addEnterFrame([&](const FrameEvent& f) {
    times.push_back(f.timeMs);
    if (times.size() == 4) e->requestExit(0);
  });
  EXPECT_EQ(e->run(), 0);
  EXPECT_EQ(times, (std::vector<double>{20, 40, 60, 80}));
}

// Minimising the window suspends the game: no frame is stepped until it is
// restored, and the loop wakes up for the restore. A helper thread restores
// the window as soon as the suspension has been announced.
TEST(WindowTest, MinimisedWindowStepsNoFramesUntilRestored) {
  auto e = openWindow({.width = 60, .height = 100});
  if (!e) GTEST_SKIP() << "no video driver";
  std::atomic<bool> suspended{false}, finished{false};
  long framesAtSuspend = -1, framesAtResume = -1;
  double timeAtSuspend = 0, timeAtResume = 0;
  auto sysSub = e->runtime().addSystemListener([&](const SystemEvent& s) {
    if (s.type == SystemEventType::Suspend) {
      framesAtSuspend = e->runtime().frameCount();
      timeAtSuspend = e->runtime().clock().nowMs();
      suspended = true;
    } else if (s.type == SystemEventType::Resume) {
      framesAtResume = e->runtime().frameCount();
      timeAtResume = e->runtime().clock().nowMs();
    }
    return false;
  });
  auto frameSub = e->runtime().addEnterFrame([&](const FrameEvent& f) {
    if (f.frame == 2) {
      SDL_Event ev{};
      ev.type = SDL_WINDOWEVENT;
      ev.window.event = SDL_WINDOWEVENT_MINIMIZED;
      SDL_PushEvent(&ev);
    }
    if (f.frame == 4) e->requestExit(0);
  });
  std::thread restorer([&] {
    while (!suspended && !finished) std::this_thread::yield();
    if (finished) return;
    SDL_Event ev{};
    ev.type = SDL_WINDOWEVENT;
    ev.window.event = SDL_WINDOWEVENT_RESTORED;
    SDL_PushEvent(&ev);
  });
  e->run();
  finished = true;
  restorer.join();
  EXPECT_EQ(framesAtSuspend, 2);
  EXPECT_EQ(framesAtResume, 2);
  EXPECT_GE(timeAtResume, timeAtSuspend);
  EXPECT_FALSE(e->isSuspended());
  EXPECT_EQ(e->runtime().frameCount(), 4);
}

}  // namespace

namespace {

// The darkest red of each row of the window's own pixels within a box (the
// software renderer draws into the window's surface).
std::vector<int> darkestRows(SDL_Window* window, const SDL_Rect& box) {
  SDL_Surface* s = SDL_GetWindowSurface(window);
  std::vector<int> rows;
  if (!s) return rows;
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
  for (int y = box.y; y < box.y + box.h; ++y) {
    int darkest = 255;
    for (int x = box.x; x < box.x + box.w; ++x) {
      const auto p = static_cast<const std::uint32_t*>(rgba->pixels)[y * rgba->pitch / 4 + x];
      darkest = std::min(darkest, static_cast<int>((p >> 16) & 0xff));
    }
    rows.push_back(darkest);
  }
  SDL_FreeSurface(rgba);
  return rows;
}

}  // namespace

// A window shown larger or smaller than the content (a landscape window, full
// screen) scales the whole frame once: rows of cells that meet in the content
// meet on the screen, with no dark seam between them, at every scale; the bars
// beside the content show the frame darkened, not black.
TEST(WindowTest, AScaledWindowShowsTheFrameWithoutSeams) {
  constexpr int W = 180, H = 320;
  auto e = openWindow({.width = W, .height = H, .forceSoftwareRenderer = true, .partialRedraw = true});
  if (!e) GTEST_SKIP() << "no video driver";
  // Black behind rows of red cells 32 px tall on whole content pixels, each a rectangle of its own.
  e->display().newRect(nullptr, W / 2.0, H / 2.0, W, H)->setFillColor(Color{0, 0, 0, 1});
  constexpr double row = 32;
  for (int r = 0; r < 10; ++r)
    for (int c = 0; c < 5; ++c)
      e->display().newRect(nullptr, (c + 0.5) * W / 5.0, (r + 0.5) * row, W / 5.0, row)->setFillColor(Color{1, 0.2, 0.2, 1});
  SDL_Window* window = SDL_RenderGetWindow(e->renderer()->sdl());
  struct Case {
    int w, h;
  };
  for (const Case c : {Case{640, 360}, Case{1280, 720}, Case{250, 400}, Case{97, 211}}) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    SDL_SetWindowSize(window, c.w, c.h);
    SDL_PumpEvents();
    e->invalidate();
    e->frame();
    int ow = 0, oh = 0;
    SDL_GetWindowSize(window, &ow, &oh);
    ASSERT_EQ(ow, c.w);
    const double scale = std::min(static_cast<double>(ow) / W, static_cast<double>(oh) / H);
    const int vw = static_cast<int>(W * scale), vh = static_cast<int>(H * scale);
    const SDL_Rect box{(ow - vw) / 2 + 1, (oh - vh) / 2 + 1, vw - 2, vh - 2};
    const std::vector<int> rows = darkestRows(window, box);
    ASSERT_FALSE(rows.empty());
    int seams = 0;
    for (int v : rows) seams += v < 128;
    EXPECT_EQ(seams, 0) << "dark rows in the scaled frame";
    // Beside the content (a wide window): the frame's colours, darkened, not black.
    if (box.x > 4) {
      const std::vector<int> bar = darkestRows(window, {0, oh / 2, 2, 1});
      ASSERT_EQ(bar.size(), 1u);
      EXPECT_GT(bar[0], 0) << "the side bar is black";
      EXPECT_LT(bar[0], 200) << "the side bar is as bright as the frame";
    }
  }
  // A screenshot is the content at its own size, whatever the window's.
  const auto shot = enginetest::scratchDir() / "scaled.png";
  ASSERT_TRUE(e->screenshot(shot.string()));
  SDL_Surface* s = IMG_Load(shot.string().c_str());
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->w, W);
  EXPECT_EQ(s->h, H);
  SDL_FreeSurface(s);
}

// Full screen where no window manager carries the request out (as on the dummy
// driver, or X without one): the window is given the display's size at once,
// and its own size back after.
TEST(WindowTest, FullscreenFillsTheDisplayAtOnceAndComesBack) {
  auto e = openWindow({.width = 90, .height = 160, .forceSoftwareRenderer = true});
  if (!e) GTEST_SKIP() << "no video driver";
  SDL_Window* window = SDL_RenderGetWindow(e->renderer()->sdl());
  SDL_Rect display{};
  ASSERT_EQ(SDL_GetDisplayBounds(0, &display), 0);
  e->setFullscreen(true);
  EXPECT_TRUE(e->isFullscreen());
  int w = 0, h = 0;
  SDL_GetWindowSize(window, &w, &h);
  EXPECT_EQ(w, display.w);
  EXPECT_EQ(h, display.h);
  e->frame();
  int ow = 0, oh = 0;
  SDL_GetRendererOutputSize(e->renderer()->sdl(), &ow, &oh);
  EXPECT_EQ(ow, display.w) << "drawn for the new size at once";
  e->setFullscreen(false);
  EXPECT_FALSE(e->isFullscreen());
  SDL_GetWindowSize(window, &w, &h);
  EXPECT_EQ(w, 90);
  EXPECT_EQ(h, 160);
}
