// Rounded panels and styled texts as the software renderer draws them: clear
// corners, solid sides, an outline band with a clear inside, tints; bold and
// outlined texts that leave plain texts of the same font alone.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <string>

#include "EngineTestSupport.h"
#include "engine/HeadlessEngine.h"
#include "engine/display/RoundedRect.h"

using namespace engine;

namespace {

struct PanelTest : ::testing::Test {
  HeadlessEngine h{200, 120};
  Engine& e = h.engine();
  Display& d = e.display();

  std::uint32_t pixel(int x, int y) { return enginetest::drawnPixel(e, x, y); }
  static int alphaAt(const Picture& p, int x, int y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(p.surface()->pixels) +
                                                             y * p.surface()->pitch);
    return static_cast<int>(row[x] >> 24);
  }
};

TEST_F(PanelTest, PicturesHaveClearCornersSolidSidesAndSmoothEdges) {
  struct Case {
    const char* what;
    int x, y;
    int minAlpha, maxAlpha;
  };
  // 100 x 60, radius 20: the corner's arc passes near (5.9, 5.9); band 4 keeps 0..4 from each side.
  const auto filled = RoundedRect::makePicture(100, 60, 20, 0);
  const auto band = RoundedRect::makePicture(100, 60, 20, 4);
  ASSERT_TRUE(filled && band);
  EXPECT_EQ(filled->width(), 100);
  EXPECT_EQ(filled->height(), 60);
  for (const Case& c : std::vector<Case>{{"corner pixel", 0, 0, 0, 0},
                                         {"corner, mirrored", 99, 59, 0, 0},
                                         {"inside the arc", 8, 8, 255, 255},
                                         {"on the arc: partly covered", 5, 6, 1, 254},
                                         {"just outside the arc", 5, 5, 0, 0},
                                         {"middle of the top side", 50, 0, 255, 255},
                                         {"middle of the left side", 0, 30, 255, 255},
                                         {"centre", 50, 30, 255, 255}}) {
    const int a = alphaAt(*filled, c.x, c.y);
    EXPECT_GE(a, c.minAlpha) << c.what;
    EXPECT_LE(a, c.maxAlpha) << c.what;
  }
  EXPECT_EQ(alphaAt(*band, 0, 0), 0) << "the band keeps the corner clear";
  EXPECT_EQ(alphaAt(*band, 50, 1), 255) << "the band covers the side";
  EXPECT_EQ(alphaAt(*band, 50, 30), 0) << "the band leaves the inside clear";
  EXPECT_EQ(alphaAt(*band, 50, 8), 0);

  // A radius beyond half the shorter side makes round ends, never a broken shape.
  const auto pill = RoundedRect::makePicture(100, 20, 80, 0);
  EXPECT_EQ(alphaAt(*pill, 50, 10), 255);
  EXPECT_GT(alphaAt(*pill, 0, 10), 200);
  EXPECT_EQ(alphaAt(*pill, 1, 0), 0);
  EXPECT_EQ(alphaAt(*pill, 98, 19), 0);
}

TEST_F(PanelTest, APanelIsTintedAndShowsTheSceneAtItsCorners) {
  d.newRect(nullptr, 100, 60, 200, 120)->setFillColor(Color{1, 1, 1, 1});
  auto panel = std::make_shared<RoundedRect>(d.context(), 100.0, 60.0, 20.0);
  d.newGroup(nullptr)->insert(panel);
  panel->setPosition(100, 60);
  panel->setFillColor(Color{0, 0, 1, 1});
  EXPECT_DOUBLE_EQ(panel->width(), 100);
  EXPECT_DOUBLE_EQ(panel->radius(), 20);
  EXPECT_EQ(pixel(100, 60), 0xff0000ffu);
  EXPECT_EQ(pixel(51, 60), 0xff0000ffu);
  EXPECT_EQ(pixel(50, 30), 0xffffffffu) << "the corner shows what lies beneath";
  EXPECT_EQ(pixel(149, 89), 0xffffffffu);
}

TEST_F(PanelTest, BoldAndOutlinedTextsAreFontsOfTheirOwn) {
  TextOptions plain{.text = "NOTICE", .fontSize = 32};
  TextOptions boldOptions = plain;
  boldOptions.bold = true;
  TextOptions rimOptions = boldOptions;
  rimOptions.outline = 3;
  auto before = d.newText(nullptr, plain);
  const double plainWidth = before->width();
  const double plainHeight = before->height();
  auto bold = d.newText(nullptr, boldOptions);
  auto rim = d.newText(nullptr, rimOptions);
  ASSERT_NE(bold->picture(), nullptr);
  EXPECT_GT(bold->width(), plainWidth);
  // The outline grows the picture on every side, so the two centre on each other.
  EXPECT_EQ(rim->picture()->width(), bold->picture()->width() + 6);
  EXPECT_EQ(rim->picture()->height(), bold->picture()->height() + 6);

  // A plain text of the same font and size drawn afterwards is unchanged.
  auto after = d.newText(nullptr, plain);
  EXPECT_DOUBLE_EQ(after->width(), plainWidth);
  EXPECT_DOUBLE_EQ(after->height(), plainHeight);

  // Switching the style lays the text out again.
  after->setBold(true);
  EXPECT_DOUBLE_EQ(after->width(), bold->width());
  after->setOutline(-2);
  EXPECT_EQ(after->outline(), 0);
}

}  // namespace
