// The window back-end on whatever video driver the environment gives (the
// tests run on SDL's dummy driver, which has only the software renderer).
// The loop is ended by frame count, not by time.
#include <gtest/gtest.h>

#include <SDL_image.h>

#include <atomic>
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
  EXPECT_EQ(seen[1], "key down after the first present");
  EXPECT_EQ(seen[2], "key up after the first present");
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
