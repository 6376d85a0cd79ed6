// What the software renderer puts into single pixels: copies versus blends,
// tints, clips, and the screenshot file.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <string>

#include "EngineTestSupport.h"
#include "engine/HeadlessEngine.h"

using namespace engine;

namespace {

struct RenderTest : ::testing::Test {
  HeadlessEngine h{100, 100};
  Engine& e = h.engine();
  Display& d = e.display();

  void SetUp() override { d.newRect(nullptr, 50, 50, 100, 100)->setFillColor(Color{1, 0, 0, 1}); }

  std::uint32_t pixel(int x, int y) { return enginetest::drawnPixel(e, x, y); }
  static int channel(std::uint32_t p, int shift) { return static_cast<int>((p >> shift) & 0xff); }
};

TEST_F(RenderTest, PicturesAreCopiedOrBlendedAsTheirAlphaAsks) {
  const auto dir = enginetest::scratchDir();
  const auto opaque = enginetest::solidPng(dir / "opaque.png", 20, 20, 0xff0000ff).string();
  const auto half = enginetest::solidPng(dir / "half.png", 20, 20, 0x800000ff).string();
  struct Case {
    const char* what;
    std::string file;
    double alpha;
    double rotation;
    int red, blue;  // expected at the centre, within 2
  };
  const Case cases[] = {
      {"opaque copied", opaque, 1, 0, 0, 255},
      {"opaque faded", opaque, 0.5, 0, 128, 128},
      {"translucent blended", half, 1, 0, 127, 128},
      {"opaque turned", opaque, 1, 45, 0, 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto img = d.newImage(nullptr, c.file, 50, 50);
    img->setAlpha(c.alpha);
    img->setRotation(c.rotation);
    const std::uint32_t centre = pixel(50, 50);
    EXPECT_NEAR(channel(centre, 16), c.red, 2);
    EXPECT_NEAR(channel(centre, 0), c.blue, 2);
    // Beside a turned picture, inside its bounds, the background still shows.
    if (c.rotation != 0) {
      EXPECT_EQ(pixel(41, 41), 0xffff0000u);
    }
    EXPECT_EQ(pixel(5, 5), 0xffff0000u);
    img->removeSelf();
  }
}

TEST_F(RenderTest, WholeTurnsDrawUprightOnTheFastPath) {
  const auto file = enginetest::solidPng(enginetest::scratchDir() / "p.png", 10, 10, 0xff00ff00).string();
  auto img = d.newImage(nullptr, file, 50, 50);
  for (const double turn : {0.0, 360.0, -720.0, 90.0, 30.0}) {
    SCOPED_TRACE(turn);
    img->setRotation(turn);
    e.render();
    EXPECT_EQ(e.renderer()->stats().rotatedOrFaded, std::fmod(turn, 360.0) == 0 ? 0 : 1);
  }
  // A quarter turn is exact: the turned box has the same bounds as the upright one.
  img->setRotation(90);
  const Bounds b = img->contentBounds();
  EXPECT_DOUBLE_EQ(b.xMin, 45);
  EXPECT_DOUBLE_EQ(b.yMax, 55);
}

TEST_F(RenderTest, FillsTintsAndMasksReachThePixels) {
  auto fill = d.newRect(nullptr, 25, 25, 10, 10);
  fill->setFillColor(Color{0, 1, 0, 0.5});
  EXPECT_NEAR(channel(pixel(25, 25), 16), 128, 2);
  EXPECT_NEAR(channel(pixel(25, 25), 8), 128, 2);

  const auto white = enginetest::solidPng(enginetest::scratchDir() / "white.png", 10, 10, 0xffffffff).string();
  auto tinted = d.newImage(nullptr, white, 75, 25);
  tinted->setFillColor(Color{0, 0, 1, 1});
  EXPECT_EQ(pixel(75, 25), 0xff0000ffu);

  // A masked group draws inside its mask's box only.
  auto g = d.newGroup(nullptr);
  g->setPosition(50, 75);
  auto wide = d.newRect(g.get(), 0, 0, 80, 10);
  wide->setFillColor(Color{1, 1, 1, 1});
  g->setMask(d.newMask(white));
  EXPECT_EQ(pixel(50, 75), 0xffffffffu);
  EXPECT_EQ(pixel(45, 75), 0xffffffffu);  // the mask's box is 45..55
  EXPECT_EQ(pixel(44, 75), 0xffff0000u);
  EXPECT_EQ(pixel(80, 75), 0xffff0000u);
  // Invisible things are not drawn; a parent's alpha reaches its children.
  g->setVisible(false);
  EXPECT_EQ(pixel(50, 75), 0xffff0000u);
  g->setVisible(true);
  g->setAlpha(0);
  EXPECT_EQ(pixel(50, 75), 0xffff0000u);
}

TEST_F(RenderTest, ScreenshotWritesThePictureOrSaysItCannot) {
  const auto path = enginetest::scratchDir() / "shot.png";
  ASSERT_TRUE(h.screenshot(path.string()));
  SDL_Surface* s = IMG_Load(path.string().c_str());
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->w, 100);
  EXPECT_EQ(s->h, 100);
  SDL_FreeSurface(s);
  EXPECT_FALSE(h.screenshot((enginetest::scratchDir() / "no" / "such" / "dir.png").string()));
}

TEST_F(RenderTest, ASpriteOnASheetWithoutAPictureDrawsNothing) {
  // A sheet may stand without its picture (made by hand, or its file lost): the
  // sprite shows nothing, whole or in a partial redraw, and nothing beneath it changes.
  auto sheet = std::make_shared<ImageSheet>(nullptr, std::vector<SheetFrame>{{.x = 0, .y = 0, .width = 10, .height = 10}});
  auto sprite = d.newSprite(nullptr, sheet, {{.name = "still", .start = 1, .count = 1}});
  sprite->setPosition(50, 50);
  EXPECT_EQ(pixel(50, 50), 0xffff0000u);
  e.renderer()->setPartialRedraw(true);
  e.render();
  sprite->setPosition(30, 30);
  EXPECT_EQ(pixel(30, 30), 0xffff0000u);
}

}  // namespace
