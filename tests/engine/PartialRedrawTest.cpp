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

// Each call draws one more frame, so the renderer's stats read afterwards describe the frame drawn
// here. The surface from readPixels is the caller's to free, and its bytes are copied out first.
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
  // Walks four bytes, one pixel, at a time. The && reaches n++ only for a differing pixel, so n
  // counts those alone and first is set once. The position assumes rows without padding: at width
  // 120, byte 38520 is pixel 9630, reported as 30,80.
  for (std::size_t i = 0; i < a.size(); i += 4)
    if (std::memcmp(&a[i], &b[i], 4) != 0 && n++ == 0) first = static_cast<long>(i / 4);
  if (n == 0) return "";
  return std::to_string(n) + " pixels differ, the first at " + std::to_string(first % width) + "," +
         std::to_string(first / width);
}

// One stage, built the same way in each engine.
struct Scene {
  // Declared first so that it is destroyed last: the display objects below are let go while their
  // engine still exists.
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
    // Red follows x and green follows y, so every pixel has its own colour and a patch copied from
    // the wrong place shows. The largest red, 119 * 2 = 238, still fits its byte.
    const auto bg = enginetest::writePng(dir / "bg.png", 120, 160, [](int x, int y) {
      return 0xff000000u | static_cast<std::uint32_t>(x * 2) << 16 | static_cast<std::uint32_t>(y) << 8;
    });
    // The left frame is solid orange; the right one is half transparent blue with opaque green
    // diagonals, so changing frames also changes how much of the backdrop shows through.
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
    // The group stays at 0,0 while its rectangle sits at 100,120, so a mask has to be shifted by
    // that much to lie over it.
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
  // Besides proving an equal start, this draws the frame that the first case's change is measured
  // against.
  ASSERT_EQ(difference(pixels(whole.h.engine()), pixels(part.h.engine()), 120), "");
  struct Case {
    const char* what;
    std::function<void(Scene&)> change;
    // When false, only the check for rectangles is left out; the pixels are still compared.
    bool small;  // touches a small part of the screen: drawn as rectangles
  };
  // The cases build on each other, since all run in order on the same two scenes. "scaled upright"
  // needs the earlier turn, "mask moved" needs the mask, and the box must be moved and brought to
  // front before "removed" takes it away. Reordering them changes what is tested.
  const Case cases[] = {
      {"move", [](Scene& s) { s.box->translate(7.5, 3.25); }, true},
      {"move within a pixel", [](Scene& s) { s.box->translate(0.2, 0.1); }, false},
      {"fade", [](Scene& s) { s.dot->setAlpha(0.3); }, true},
      {"turn", [](Scene& s) { s.sprite->setRotation(33); }, true},
      {"scale", [](Scene& s) { s.sprite->setScale(1.3); }, true},
      {"scaled and moved", [](Scene& s) { s.sprite->translate(0.5, 0); }, true},
      {"scaled upright", [](Scene& s) { s.sprite->setRotation(0); }, true},
      {"over a rescaled copy", [](Scene& s) {
         // The sprite is now 26 pixels wide around 60.5,100, so it ends at 73.5,113. This
         // rectangle spans 68.5 to 73.5 across and 108.5 to 113.5 down, over that corner, and
         // being half transparent it lets errors in the copy beneath show.
         s.h->display().newRect(s.layer.get(), 71, 111, 5, 5)->setFillColor(Color{1, 1, 1, 0.5});
       }, true},
      {"frame", [](Scene& s) { s.sprite->setFrame(2); }, true},
      {"tint", [](Scene& s) { s.sprite->setFillColor(Color{1, 0.5, 0.5, 1}); }, true},
      {"text", [](Scene& s) { s.label->setText("1234"); }, true},
      // The second picture may stand where the first drawn one stood: same place, same size.
      {"text twice between drawings", [](Scene& s) { s.label->setText("1235"), s.label->setText("1236"); }, true},
      {"hide", [](Scene& s) { s.dot->setVisible(false); }, true},
      {"to front", [](Scene& s) { s.box->toFront(); }, true},
      {"added", [](Scene& s) {
         s.h->display().newRect(s.layer.get(), 20, 120, 16, 16)->setFillColor(Color{1, 1, 0, 0.5});
       }, true},
      {"removed", [](Scene& s) { s.box->removeSelf(); }, true},
      {"mask", [&dir](Scene& s) {
         // The 20 x 20 mask, centred at 100,120, leaves only the middle of the 30 x 30 rectangle
         // visible.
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
  // The stats belong to the extra frame just drawn, with no change since the one before it.
  EXPECT_TRUE(part.h->renderer()->stats().drewNothing);
}

TEST(PartialRedrawTest, AClearUnderAPartOfTheScreenUsesTheClearColour) {
  // No backdrop: the clear shows, and a moved rectangle leaves no trail.
  const auto dir = enginetest::scratchDir();
  HeadlessEngine a(80, 80), b(80, 80);
  std::shared_ptr<Rect> ra, rb;
  // The pairs hold pointers, so the loop body fills the outer ra and rb and both engines get
  // identical steps.
  for (auto [h, r] : {std::pair{&a, &ra}, std::pair{&b, &rb}}) {
    *r = (*h)->display().newRect(nullptr, 20, 20, 10, 10);
    (*h)->render();
    (*h)->renderer()->setClearColor(Color{0.1, 0.2, 0.3, 1});
    (*h)->render();
  }
  // Switched on only after the clear colour is set, then drawn once, so each later frame differs
  // from the last by the move alone.
  b->renderer()->setPartialRedraw(true);
  b->render();
  // Each step of 6,4 is shorter than the 10 x 10 rectangle, so old and new places overlap and the
  // uncovered strip must be cleared. After five steps the centre is at 50,40, still on the screen.
  for (int i = 0; i < 5; ++i) {
    ra->translate(6, 4);
    rb->translate(6, 4);
    EXPECT_EQ(difference(pixels(a.engine()), pixels(b.engine()), 80), "") << i;
    EXPECT_GT(b->renderer()->stats().rects, 0);
    // Nothing opaque covers the screen here, so the clears must match the redrawn rectangles in
    // number.
    EXPECT_EQ(b->renderer()->stats().clears, b->renderer()->stats().rects);
  }
}

// How much is drawn again: only what changed, however the changes lie.
TEST(PartialRedrawTest, OnlyTheChangedPlacesAreDrawnAgain) {
  const auto dir = enginetest::scratchDir();
  // y is halved because it runs to 319, which would spill out of the green byte into red; 319 / 2
  // = 159 fits.
  const auto bg = enginetest::writePng(dir / "bg.png", 240, 320, [](int x, int y) {
    return 0xff000000u | static_cast<std::uint32_t>(x) << 16 | static_cast<std::uint32_t>(y / 2) << 8;
  });
  // 195 x 250 at this scale: 157.8 x 202.3 drawn, 157 x 202 stored.
  constexpr double kDeviceScale = 0.809375;
  const auto big = enginetest::writePng(dir / "big.png", 200, 260, [](int x, int y) {
    return (x / 6 + y / 6) % 2 ? 0xff2060a0u : 0xc0e0c040u;
  });
  // White whose alpha climbs from 100 in the top row to 218 in the bottom one, so a copy shifted
  // by a row gives different pixels.
  const auto small = enginetest::writePng(dir / "small.png", 12, 60, [](int, int y) {
    return static_cast<std::uint32_t>(100 + y * 2) << 24 | 0x00ffffffu;
  });
  struct Objects {
    std::vector<std::shared_ptr<DisplayObject>> list;
  };
  struct Case {
    const char* what;
    std::function<void(Display&, Objects&)> build;
    std::function<void(Objects&)> change;
    // Upper limit on the pixels drawn again, out of 240 * 320 = 76800 for the whole screen.
    long most;  // pixels
  };
  auto bar = [](Display& d, double x, double y, double w, double h) {
    auto r = d.newRect(nullptr, x, y, w, h);
    r->setFillColor(Color{1, 1, 1, 0.6});
    return r;
  };
  const Case cases[] = {
      // Bars that cross are two thin rectangles, not the square around both.
      {"crossing bars move",
       [&](Display& d, Objects& o) {
         // Each bar with its move covers about 10 x 153 pixels, well within the limit of 9600 for
         // all three. One box around them would be 153 x 156 = 23868 and fail.
         o.list = {bar(d, 60, 100, 10, 150), bar(d, 100, 60, 150, 10), bar(d, 140, 100, 10, 150)};
       },
       [](Objects& o) {
         o.list[0]->translate(0, 3);
         o.list[1]->translate(3, 0);
         o.list[2]->translate(0, -3);
       },
       3 * 20 * 160},
      // Removing the lowest of many leaves the others where they were.
      {"the lowest of many removed",
       [&](Display& d, Objects& o) {
         // The bars are 12 wide and 18 apart, so none overlap. The removed one covers 144 pixels;
         // drawing all ten again would take at least 1440, over the limit of 400.
         for (int i = 0; i < 10; ++i) o.list.push_back(bar(d, 15 + i * 18, 30 + i * 15, 12, 12));
       },
       [](Objects& o) { o.list[0]->removeSelf(); },
       20 * 20},
      // An atlas frame stored at a device scale is up to a pixel off its drawn
      // size (its edges round): copied straight, a change over one corner
      // does not draw all of it again.
      {"over a large frame stored a fraction of a pixel off its size",
       [&](Display& d, Objects& o) {
         auto sheet = d.newImageSheet(big.string(), {{.x = 2, .y = 0, .width = 195, .height = 250}});
         sheet->picture()->prescale(kDeviceScale);
         auto frame = d.newSprite(nullptr, sheet, {{.name = "s", .start = 1, .count = 1}});
         frame->setPosition(120, 160);
         frame->setScale(kDeviceScale);
         // The small bar lies over the frame's top left corner. Its move touches about 12 x 8
         // pixels, while the whole frame is over 31000.
         o.list = {frame, bar(d, 50, 70, 8, 8)};
       },
       [](Objects& o) { o.list[1]->translate(4, 0); },
       20 * 20},
      // A small rescaled picture is kept at its drawn size and copied straight.
      {"over a small rescaled picture",
       [&](Display& d, Objects& o) {
         auto sheet = d.newImageSheet(small.string(), {{.x = 0, .y = 0, .width = 12, .height = 60}});
         auto streak = d.newSprite(nullptr, sheet, {{.name = "s", .start = 1, .count = 1}});
         streak->setPosition(100, 100);
         streak->setScale(1.37);
         // The streak is drawn about 16 x 82, and the bar crosses its top end. The move needs
         // about 60 x 6 = 360 pixels; drawing the whole streak again would exceed the limit of
         // 840.
         o.list = {streak, bar(d, 100, 60, 60, 4)};
       },
       [](Objects& o) { o.list[1]->translate(0, 2); },
       70 * 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // New engines for each case keep the cases independent, unlike the shared scenes of the first
    // test.
    HeadlessEngine whole(240, 320), part(240, 320);
    Objects ow, op;
    for (auto [h, o] : {std::pair{&whole, &ow}, std::pair{&part, &op}}) {
      (*h)->display().newImage(nullptr, bg.string(), 120, 160);
      c.build((*h)->display(), *o);
      (*h)->render();
    }
    part->renderer()->setPartialRedraw(true);
    // Draws the starting frame with partial redraw on, so the stats checked below cover only the
    // case's change.
    part->render();
    c.change(ow);
    c.change(op);
    EXPECT_EQ(difference(pixels(whole.engine()), pixels(part.engine()), 240), "");
    const RenderStats& st = part->renderer()->stats();
    // A frame drawn whole reports no rectangles, so this has to hold before the pixel limit means
    // anything.
    EXPECT_GT(st.rects, 0);
    EXPECT_LE(st.pixels, c.most);
  }
}

}  // namespace
