// A fixed stage drawn by the software renderer, compared with a committed
// reference picture. Set TINTARA_UPDATE_GOLDEN=1 to write the reference anew
// (then look at it before committing it).
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "EngineTestSupport.h"
#include "engine/HeadlessEngine.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

fs::path goldenPath() { return enginetest::dataDir() / "engine" / "golden_stage.png"; }

// Two frames: a 40 x 40 tile whose quarters tell up from down and left from
// right, and the same 40 x 20 band stored turned a quarter clockwise.
fs::path writeSheet(const fs::path& dir) {
  return enginetest::writePng(dir / "golden_sheet.png", 64, 40, [](int x, int y) -> std::uint32_t {
    if (x < 40) {
      if (x < 2 || y < 2 || x >= 38 || y >= 38) return 0xff202020;  // dark rim
      if (y < 20) return x < 20 ? 0xffe03030 : 0xfff0d020;          // red | yellow
      return x < 20 ? 0xff3060e0 : 0xff30c060;                      // blue | green
    }
    if (x >= 44 && x < 64) {
      // Stored turned: shown upright it is orange on its left half, purple on its right.
      return y < 20 ? 0xfff08020 : 0xff9040c0;
    }
    return 0x00000000;
  });
}

// A picture file as 0xAARRGGBB pixels, or null when it cannot be read.
SDL_Surface* loadArgb(const fs::path& path) {
  SDL_Surface* loaded = IMG_Load(path.string().c_str());
  if (!loaded) return nullptr;
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(loaded);
  return argb;
}

void buildStage(Engine& e, const fs::path& sheetFile) {
  Display& d = e.display();
  auto bg = d.newRect(nullptr, 160, 240, 320, 480);
  bg->setFillColor(Color{0.92, 0.9, 0.85, 1});

  // Rectangles: plain, half transparent over another, turned, with a stroke.
  auto a = d.newRect(nullptr, 60, 50, 80, 60);
  a->setFillColor(Color{0.1, 0.5, 0.9, 1});
  auto b = d.newRect(nullptr, 100, 80, 80, 60);
  b->setFillColor(Color{0.9, 0.2, 0.2, 1});
  b->setAlpha(0.5);
  auto turned = d.newRect(nullptr, 250, 70, 70, 30);
  turned->setFillColor(Color{0.2, 0.7, 0.3, 1});
  turned->setRotation(30);
  auto framed = d.newRect(nullptr, 250, 150, 60, 40);
  framed->setFillColor(Color{1, 1, 1, 1});
  framed->setStrokeColor(0.2, 0.2, 0.2);
  framed->setStrokeWidth(4);
  auto dot = d.newCircle(nullptr, 50, 160, 25);
  dot->setFillColor(Color{0.95, 0.6, 0.1, 1});

  // Sprites: upright, turned and scaled with alpha, mirrored, and a frame stored turned.
  auto sheet = d.newImageSheet(sheetFile.string(), {{.x = 0, .y = 0, .width = 40, .height = 40},
                                                     {.x = 44, .y = 0, .width = 20, .height = 40, .rotated = true}});
  const std::vector<SpriteSequence> seq{{.name = "tile", .start = 1, .count = 1}, {.name = "band", .start = 2, .count = 1}};
  auto upright = d.newSprite(nullptr, sheet, seq);
  upright->setPosition(40, 240);
  auto spun = d.newSprite(nullptr, sheet, seq);
  spun->setPosition(130, 240);
  spun->setRotation(45);
  spun->setScale(1.5, 1.2);
  spun->setAlpha(0.7);
  auto mirrored = d.newSprite(nullptr, sheet, seq);
  mirrored->setPosition(220, 240);
  mirrored->setXScale(-1);
  auto band = d.newSprite(nullptr, sheet, seq);
  band->setSequence("band");
  band->setPosition(280, 240);

  // Text in the default font, one line and wrapped and centred.
  auto title = d.newText(nullptr, {.text = "Tintara 42", .x = 160, .y = 310, .fontSize = 28});
  title->setFillColor(Color{0.15, 0.15, 0.3, 1});
  auto wrapped = d.newText(nullptr, {.text = "every colour in its row", .x = 90, .y = 370, .width = 150, .fontSize = 18,
                                     .align = TextAlign::Center});
  wrapped->setFillColor(Color{0.5, 0.1, 0.1, 1});

  // A group clipped by its mask: only the middle of its stripes shows.
  auto clipped = d.newGroup(nullptr);
  clipped->setPosition(245, 390);
  for (int i = 0; i < 6; ++i) {
    auto stripe = d.newRect(clipped.get(), -75 + 30 * i, 0, 15, 140);
    stripe->setFillColor(i % 2 ? Color{0.3, 0.3, 0.8, 1} : Color{0.8, 0.3, 0.6, 1});
  }
  clipped->setMask(d.newMask(enginetest::solidPng(sheetFile.parent_path() / "golden_mask.png", 100, 80, 0xffffffff).string()));
  clipped->setMaskX(-10);
}

TEST(GoldenStageTest, SoftwareRendererDrawsTheFixedStage) {
  HeadlessEngine h(320, 480);
  const fs::path dir = enginetest::scratchDir();
  buildStage(h.engine(), writeSheet(dir));
  const fs::path actual = dir / "golden_stage_actual.png";
  ASSERT_TRUE(h.screenshot(actual.string()));

  const char* update = std::getenv("TINTARA_UPDATE_GOLDEN");
  if (update && std::string(update) == "1") {
    fs::copy_file(actual, goldenPath(), fs::copy_options::overwrite_existing);
    GTEST_SKIP() << "wrote " << goldenPath();
  }
  SDL_Surface* wantArgb = loadArgb(goldenPath());
  ASSERT_NE(wantArgb, nullptr) << "no reference " << goldenPath() << " (run with TINTARA_UPDATE_GOLDEN=1)";
  SDL_Surface* gotArgb = loadArgb(actual);
  ASSERT_EQ(wantArgb->w, gotArgb->w);
  ASSERT_EQ(wantArgb->h, gotArgb->h);

  // A pixel differs when a channel is off by more than 24 of 255; up to 0.1 %
  // of the pixels may differ (antialiased edges and glyphs).
  long differing = 0;
  int worst = 0;
  for (int y = 0; y < gotArgb->h; ++y) {
    const auto* w = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(wantArgb->pixels) + y * wantArgb->pitch);
    const auto* g = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(gotArgb->pixels) + y * gotArgb->pitch);
    for (int x = 0; x < gotArgb->w; ++x) {
      int diff = 0;
      for (int shift = 0; shift < 32; shift += 8)
        diff = std::max(diff, std::abs(static_cast<int>((w[x] >> shift) & 0xff) - static_cast<int>((g[x] >> shift) & 0xff)));
      worst = std::max(worst, diff);
      if (diff > 24) ++differing;
    }
  }
  const long total = static_cast<long>(gotArgb->w) * gotArgb->h;
  SDL_FreeSurface(wantArgb);
  SDL_FreeSurface(gotArgb);
  EXPECT_LE(differing, total / 1000) << differing << " of " << total << " pixels differ (worst by " << worst
                                    << "); the picture drawn now is " << actual;
}

// The same stage drawn twice is the same picture, and drawing leaves the stage as it was.
TEST(GoldenStageTest, DrawingIsRepeatableAndChangesNothing) {
  HeadlessEngine h(320, 480);
  const fs::path dir = enginetest::scratchDir();
  buildStage(h.engine(), writeSheet(dir));
  const std::size_t objects = h->stage().root().numChildren();
  h.engine().render();
  SDL_Surface* first = h->renderer()->readPixels();
  h.engine().render();
  SDL_Surface* second = h->renderer()->readPixels();
  ASSERT_TRUE(first && second);
  EXPECT_EQ(0, std::memcmp(first->pixels, second->pixels, static_cast<std::size_t>(first->pitch) * first->h));
  SDL_FreeSurface(first);
  SDL_FreeSurface(second);
  EXPECT_EQ(h->stage().root().numChildren(), objects);
}

}  // namespace
