// The desktop window: resized, it keeps the content's aspect (letterboxed),
// and touches and screenshots stay in content coordinates.
#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "engine/Engine.h"
#include "engine/sdl/SdlEvents.h"
#include "shell/Main.h"

namespace {

std::unique_ptr<engine::Engine> openWindow(int width, int height) {
  engine::EngineOptions options;
  options.headless = false;
  options.width = width;
  options.height = height;
  options.forceSoftwareRenderer = true;
  try {
    return std::make_unique<engine::Engine>(std::move(options));
  } catch (const std::runtime_error&) {
    return nullptr;
  }
}

struct Touched {
  std::vector<engine::Point> at;
  engine::Subscription sub;
};

TEST(WindowFit, ResizedWindowLetterboxesTouchesAndScreenshots) {
  auto e = openWindow(90, 160);
  if (!e) GTEST_SKIP() << "no video driver";
  SDL_Window* window = SDL_RenderGetWindow(e->renderer()->sdl());
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(SDL_GetWindowFlags(window) & SDL_WINDOW_RESIZABLE);

  // Content: left half red, right half blue.
  auto left = e->display().newRect(nullptr, 22.5, 80, 45, 160);
  left->setFillColor(engine::Color{1, 0, 0, 1});
  auto right = e->display().newRect(nullptr, 67.5, 80, 45, 160);
  right->setFillColor(engine::Color{0, 0, 1, 1});
  Touched touched;
  for (auto* r : {left.get(), right.get()})
    (void)r->addTouchListener([&touched](const engine::TouchEvent& t) {
      touched.at.push_back({t.x, t.y});
      return true;
    });

  // Twice as tall and four times as wide: scale 2, bars of 90 px left and right.
  SDL_SetWindowSize(window, 360, 320);
  SDL_PumpEvents();
  engine::SdlEventPump pump(*e);
  pump.poll();

  const struct {
    float fx, fy;
    double x, y;
  } fingers[] = {{0.5f, 0.5f, 45, 80}, {90.0f / 360, 0.0f, 0, 0}, {0.75f, 0.25f, 90, 40}};
  for (const auto& f : fingers) {
    touched.at.clear();
    SDL_Event ev{};
    ev.type = SDL_FINGERDOWN;
    ev.tfinger.windowID = SDL_GetWindowID(window);
    ev.tfinger.fingerId = 7;
    ev.tfinger.x = f.fx;
    ev.tfinger.y = f.fy;
    pump.handle(ev);
    ev.type = SDL_FINGERUP;
    pump.handle(ev);
    ASSERT_FALSE(touched.at.empty()) << f.fx << "," << f.fy;
    EXPECT_NEAR(touched.at[0].x, f.x, 0.6);
    EXPECT_NEAR(touched.at[0].y, f.y, 0.6);
  }

  // The mouse goes through SDL's queue, which maps it the same way.
  touched.at.clear();
  SDL_Event click{};
  click.type = SDL_MOUSEBUTTONDOWN;
  click.button.windowID = SDL_GetWindowID(window);
  click.button.button = SDL_BUTTON_LEFT;
  click.button.x = 225;
  click.button.y = 160;
  SDL_PushEvent(&click);
  click.type = SDL_MOUSEBUTTONUP;
  SDL_PushEvent(&click);
  pump.poll();
  ASSERT_FALSE(touched.at.empty());
  EXPECT_NEAR(touched.at[0].x, 67.5, 0.6);
  EXPECT_NEAR(touched.at[0].y, 80, 0.6);

  // A screenshot is the content at its own size, not the window.
  e->render();
  SDL_Surface* s = e->renderer()->readPixels();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->w, 90);
  EXPECT_EQ(s->h, 160);
  auto pixel = [s](int x, int y) {
    return static_cast<const std::uint32_t*>(s->pixels)[y * s->pitch / 4 + x] & 0xFFFFFF;
  };
  EXPECT_EQ(pixel(5, 80), 0xFF0000u);
  EXPECT_EQ(pixel(85, 80), 0x0000FFu);
  SDL_FreeSurface(s);
}

TEST(WindowFit, OpensPortraitWithinTheDisplay) {
  const struct {
    int w, h;
  } displays[] = {{1920, 1080}, {1280, 1024}, {1080, 1920}, {800, 600}, {400, 1200}, {200, 150}};
  for (const auto& d : displays) {
    const auto [w, h] = tintara::portraitFit(d.w, d.h);
    SCOPED_TRACE(std::to_string(d.w) + "x" + std::to_string(d.h) + " -> " + std::to_string(w) + "x" +
                 std::to_string(h));
    EXPECT_GT(h, w);
    EXPECT_NEAR(static_cast<double>(w) / h, 9.0 / 16, 0.01);
    if (d.w >= 180 && d.h >= 320) {
      EXPECT_LE(w, d.w);
      EXPECT_LE(h, d.h);
    }
  }
  // Tall enough to play on a common desktop screen.
  EXPECT_EQ(tintara::portraitFit(1920, 1080).second, 972);
}

}  // namespace
