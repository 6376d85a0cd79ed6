// Redrawing only what changed gives the same pixels as drawing everything.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "engine/HeadlessEngine.h"

using namespace engine;

namespace {

std::vector<std::uint8_t> pixels(Engine& e) {
  e.render();
  SDL_Surface* s = e.renderer()->readPixels();
  std::vector<std::uint8_t> out(static_cast<std::size_t>(s->pitch) * s->h);
  std::memcpy(out.data(), s->pixels, out.size());
  SDL_FreeSurface(s);
  return out;
}

// "" when equal, else how many pixels differ and where the first is.
std::string difference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b, int width) {
  if (a.size() != b.size()) return "sizes differ";
  long n = 0, first = -1;
  for (std::size_t i = 0; i < a.size(); i += 4)
    if (std::memcmp(&a[i], &b[i], 4) != 0 && n++ == 0) first = static_cast<long>(i / 4);
  if (n == 0) return "";
  return std::to_string(n) + " pixels differ, the first at " + std::to_string(first % width) + "," +
         std::to_string(first / width);
}

// One stage, built the same way in each engine.
struct Scene {
  HeadlessEngine h;
  std::shared_ptr<Image> back;
  std::shared_ptr<Group> layer;
  std::shared_ptr<Rect> box;
  std::shared_ptr<Circle> dot;
  std::shared_ptr<Sprite> sprite;
  std::shared_ptr<Text> label;
  std::shared_ptr<Group> clipped;

  Scene(const std::filesystem::path& dir, bool partial) : h(120, 160) {
    Display& d = h->display();
    const auto bg = enginetest::writePng(dir / "bg.png", 120, 160, [](int x, int y) {
      return 0xff000000u | static_cast<std::uint32_t>(x * 2) << 16 | static_cast<std::uint32_t>(y) << 8;
    });
    const auto sheet = enginetest::writePng(dir / "sheet.png", 40, 20, [](int x, int y) {
      return x < 20 ? 0xffff8000u : ((x + y) % 4 ? 0x800000ffu : 0xff00ff00u);
    });
    back = d.newImage(nullptr, bg.string(), 60, 80);
    // Covers the screen, opaque (no clear under it), copied straight.
    layer = d.newGroup(nullptr);
    box = d.newRect(layer.get(), 30, 30, 20, 14);
    box->setFillColor(Color{0.9, 0.1, 0.2, 1});
    dot = d.newCircle(layer.get(), 90, 40, 9);
    dot->setFillColor(Color{0.2, 0.8, 0.3, 0.7});
    auto frames = d.newImageSheet(sheet.string(), {{.x = 0, .y = 0, .width = 20, .height = 20},
                                                   {.x = 20, .y = 0, .width = 20, .height = 20}});
    sprite = d.newSprite(layer.get(), frames, {{.name = "s", .start = 1, .count = 2}});
    sprite->setPosition(60, 100);
    label = d.newText(nullptr, {.text = "12", .x = 60, .y = 140, .fontSize = 14});
    clipped = d.newGroup(nullptr);
    auto inner = d.newRect(clipped.get(), 100, 120, 30, 30);
    inner->setFillColor(Color{0, 0, 1, 1});
    h->render();
    h->renderer()->setPartialRedraw(partial);
  }
};

TEST(PartialRedrawTest, EveryKindOfChangeDrawsTheSamePixelsAsAWholeDrawing) {
  const auto dir = enginetest::scratchDir();
  Scene whole(dir, false), part(dir, true);
  ASSERT_EQ(difference(pixels(whole.h.engine()), pixels(part.h.engine()), 120), "");
  struct Case {
    const char* what;
    std::function<void(Scene&)> change;
    bool small;  // touches a small part of the screen: drawn as rectangles
  };
  const Case cases[] = {
      {"move", [](Scene& s) { s.box->translate(7.5, 3.25); }, true},
      {"move within a pixel", [](Scene& s) { s.box->translate(0.2, 0.1); }, false},
      {"fade", [](Scene& s) { s.dot->setAlpha(0.3); }, true},
      {"turn", [](Scene& s) { s.sprite->setRotation(33); }, true},
      {"scale", [](Scene& s) { s.sprite->setScale(1.3); }, true},
      {"scaled and moved", [](Scene& s) { s.sprite->translate(0.5, 0); }, true},
      {"scaled upright", [](Scene& s) { s.sprite->setRotation(0); }, true},
      {"over a rescaled copy", [](Scene& s) {
         s.h->display().newRect(s.layer.get(), 71, 111, 5, 5)->setFillColor(Color{1, 1, 1, 0.5});
       }, true},
      {"frame", [](Scene& s) { s.sprite->setFrame(2); }, true},
      {"tint", [](Scene& s) { s.sprite->setFillColor(Color{1, 0.5, 0.5, 1}); }, true},
      {"text", [](Scene& s) { s.label->setText("1234"); }, true},
      {"hide", [](Scene& s) { s.dot->setVisible(false); }, true},
      {"to front", [](Scene& s) { s.box->toFront(); }, true},
      {"added", [](Scene& s) {
         s.h->display().newRect(s.layer.get(), 20, 120, 16, 16)->setFillColor(Color{1, 1, 0, 0.5});
       }, true},
      {"removed", [](Scene& s) { s.box->removeSelf(); }, true},
      {"mask", [&dir](Scene& s) {
         s.clipped->setMask(s.h->display().newMask(enginetest::solidPng(dir / "m.png", 20, 20, 0xffffffff).string()));
         s.clipped->setMaskX(100), s.clipped->setMaskY(120);
       }, true},
      {"mask moved", [](Scene& s) { s.clipped->setMaskX(95); }, true},
      {"everything moves", [](Scene& s) { s.back->translate(3, 0); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.change(whole);
    c.change(part);
    EXPECT_EQ(difference(pixels(whole.h.engine()), pixels(part.h.engine()), 120), "");
    const RenderStats& st = part.h->renderer()->stats();
    if (c.small) {
      EXPECT_GT(st.rects, 0) << "drawn whole";
    }
  }
  // Nothing changed: nothing is drawn.
  pixels(part.h.engine());
  EXPECT_TRUE(part.h->renderer()->stats().drewNothing);
}

TEST(PartialRedrawTest, AClearUnderAPartOfTheScreenUsesTheClearColour) {
  // No backdrop: the clear shows, and a moved rectangle leaves no trail.
  const auto dir = enginetest::scratchDir();
  HeadlessEngine a(80, 80), b(80, 80);
  std::shared_ptr<Rect> ra, rb;
  for (auto [h, r] : {std::pair{&a, &ra}, std::pair{&b, &rb}}) {
    *r = (*h)->display().newRect(nullptr, 20, 20, 10, 10);
    (*h)->render();
    (*h)->renderer()->setClearColor(Color{0.1, 0.2, 0.3, 1});
    (*h)->render();
  }
  b->renderer()->setPartialRedraw(true);
  b->render();
  for (int i = 0; i < 5; ++i) {
    ra->translate(6, 4);
    rb->translate(6, 4);
    EXPECT_EQ(difference(pixels(a.engine()), pixels(b.engine()), 80), "") << i;
    EXPECT_GT(b->renderer()->stats().rects, 0);
    EXPECT_EQ(b->renderer()->stats().clears, b->renderer()->stats().rects);
  }
}

}  // namespace
