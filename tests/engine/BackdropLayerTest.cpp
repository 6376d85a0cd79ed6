// A backdrop drawn on a layer of its own at a lower resolution, under the rest
// drawn on nothing: the two put together are the picture drawn as one, a step
// of the backdrop changes only its layer, and whatever the layer cannot show
// (something under it, a turn) is drawn as one.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "engine/HeadlessEngine.h"

using namespace engine;

namespace {

constexpr int kW = 120, kH = 160;

std::uint32_t at(const SDL_Surface* s, int x, int y) {
  return reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch)[x];
}

// 0xAARRGGBB pixels of the whole content.
using Pixels = std::vector<std::uint32_t>;

Pixels read(SDL_Surface* s) {
  Pixels out;
  for (int y = 0; y < s->h; ++y)
    for (int x = 0; x < s->w; ++x) out.push_back(at(s, x, y));
  SDL_FreeSurface(s);
  return out;
}

// What the page shows: the backdrop layer scaled up (each of its pixels
// covers 1 / resolution content pixels), the rest laid over it.
Pixels composed(Renderer& r, double resolution) {
  SDL_Surface* under = r.readBackdrop();
  SDL_Surface* over = r.readPixels();
  Pixels out;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const std::uint32_t b = at(under, std::min(under->w - 1, static_cast<int>(x * resolution)),
                                 std::min(under->h - 1, static_cast<int>(y * resolution)));
      const std::uint32_t p = at(over, x, y);  // colours times alpha
      const std::uint32_t a = p >> 24;
      std::uint32_t pixel = 0xff000000u;
      for (int shift : {16, 8, 0}) {
        const std::uint32_t c = ((p >> shift) & 0xffu) + (((b >> shift) & 0xffu) * (255 - a) + 127) / 255;
        pixel |= std::min<std::uint32_t>(255, c) << shift;
      }
      out.push_back(pixel);
    }
  SDL_FreeSurface(under);
  SDL_FreeSurface(over);
  return out;
}

// "" when every channel is within `tolerance`, else how many pixels are not.
std::string difference(const Pixels& a, const Pixels& b, int tolerance = 2) {
  if (a.size() != b.size()) return "sizes differ";
  long n = 0, first = -1;
  for (std::size_t i = 0; i < a.size(); ++i) {
    bool off = false;
    for (int shift : {16, 8, 0})
      off = off || std::abs(static_cast<int>((a[i] >> shift) & 0xffu) - static_cast<int>((b[i] >> shift) & 0xffu)) > tolerance;
    if (off && n++ == 0) first = static_cast<long>(i);
  }
  if (n == 0) return "";
  return std::to_string(n) + " pixels differ, the first at " + std::to_string(first % kW) + "," + std::to_string(first / kW);
}

// A wallpaper (an opaque ground and a streak, on even pixels, so that half
// the resolution loses nothing) under content with and without alpha.
struct Menu {
  HeadlessEngine h{kW, kH};
  std::shared_ptr<Group> view, wall;
  std::shared_ptr<Rect> ground, streak, glass, button;

  explicit Menu(bool layers) {
    Display& d = h->display();
    view = d.newGroup(nullptr);
    wall = d.newGroup(view.get());
    wall->setPosition(kW / 2.0, kH / 2.0);
    ground = d.newRect(wall.get(), 0, 0, kW, kH);
    ground->setFillColor(Color{0.1, 0.2, 0.5, 1});
    streak = d.newRect(wall.get(), -20, -40, 8, 40);
    streak->setFillColor(Color{0.2, 1, 0.9, 1});
    glass = d.newRect(view.get(), 60, 40, 60, 30);
    glass->setFillColor(Color{1, 0.6, 0.1, 0.5});
    button = d.newRect(view.get(), 60, 110, 50, 20);
    button->setFillColor(Color{0.9, 0.2, 0.3, 1});
    h->render();
    h->renderer()->setPartialRedraw(true);
    if (layers) {
      h->renderer()->setLayers(true);
      h->renderer()->setBackdrop(wall, 0.5);
    }
  }
  Renderer& renderer() { return *h->renderer(); }
  Pixels asOne() {
    h->render();
    return read(renderer().readPixels());
  }
};

TEST(BackdropLayerTest, TheLayersTogetherAreThePictureDrawnAsOne) {
  Menu one(false), layered(true);
  layered.h->render();
  ASSERT_TRUE(layered.renderer().layered());
  EXPECT_EQ(difference(composed(layered.renderer(), 0.5), one.asOne()), "");
  // The backdrop layer is at its resolution; the rest at the content's.
  SDL_Surface* under = layered.renderer().readBackdrop();
  EXPECT_EQ(under->w, kW / 2);
  EXPECT_EQ(under->h, kH / 2);
  SDL_FreeSurface(under);
}

TEST(BackdropLayerTest, AStepOfTheBackdropChangesOnlyItsLayer) {
  Menu one(false), layered(true);
  layered.h->render();
  const Pixels before = read(layered.renderer().readPixels());
  for (Menu* m : {&one, &layered}) m->streak->setPosition(-20, 10);
  layered.h->render();
  EXPECT_EQ(difference(read(layered.renderer().readPixels()), before, 0), "");
  // Only the streak's old and new places, on the small layer.
  EXPECT_GT(layered.renderer().stats().pixels, 0);
  EXPECT_LT(layered.renderer().stats().pixels, kW * kH / 8);
  EXPECT_EQ(difference(composed(layered.renderer(), 0.5), one.asOne()), "");
}

TEST(BackdropLayerTest, WhatTheLayerCannotShowIsDrawnAsOne) {
  struct Case {
    const char* name;
    std::function<void(Menu&)> change;
    bool layered;
  };
  const std::vector<Case> cases = {
      {"the view fading", [](Menu& m) { m.view->setAlpha(0.5); }, true},
      {"something drawn under it",
       [](Menu& m) {
         auto under = m.h->display().newRect(m.view.get(), 10, 10, 6, 6);
         under->setFillColor(Color{1, 1, 1, 1});
         under->toBack();
       },
       false},
      {"an empty group under it", [](Menu& m) { m.h->display().newGroup(m.view.get())->toBack(); }, true},
      {"turned", [](Menu& m) { m.wall->setRotation(90); }, false},
      {"scaled unevenly", [](Menu& m) { m.view->setScale(1, 0.5); }, false},
      {"hidden", [](Menu& m) { m.wall->setVisible(false); }, false},
      {"at nearly the content's resolution", [](Menu& m) { m.renderer().setBackdrop(m.wall, 0.75); }, false},
      {"gone", [](Menu& m) { m.wall->removeSelf(); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Menu one(false), layered(true);
    layered.h->render();
    c.change(one);
    c.change(layered);
    layered.h->render();
    EXPECT_EQ(layered.renderer().layered(), c.layered);
    const Pixels shown = c.layered ? composed(layered.renderer(), 0.5) : read(layered.renderer().readPixels());
    EXPECT_EQ(difference(shown, one.asOne()), "");
  }
}

TEST(BackdropLayerTest, AScreenshotIsDrawnAsOne) {
  const auto dir = enginetest::scratchDir();
  Menu one(false), layered(true);
  layered.h->render();
  ASSERT_TRUE(layered.renderer().layered());
  ASSERT_TRUE(layered.renderer().saveScreenshot((dir / "shot.png").string()));
  EXPECT_EQ(difference(read(layered.renderer().readPixels()), one.asOne()), "");
  // The next drawing is layered again, and whole.
  layered.h->render();
  EXPECT_TRUE(layered.renderer().layered());
  EXPECT_EQ(difference(composed(layered.renderer(), 0.5), one.asOne()), "");
}

}  // namespace
