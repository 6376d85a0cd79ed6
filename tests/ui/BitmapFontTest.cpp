/*
 * Lays out short strings with BitmapFont and BitmapText over a small fixture atlas and checks the
 * glyph sprites that result: their pictures, scale, positions and total width. The fixture starts
 * a headless UI and then loads the atlas; font() builds a font from a prefix, a height and a
 * spacing, and text() puts a text drawn with it on the stage at the origin. The layout tests read
 * the sprites back through glyphs(). The expected numbers follow from the picture sizes, so a
 * change to the atlas changes them too.
 */
#include "ui/BitmapFont.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "ui/BitmapText.h"
#include "ui/HeadlessUiFixture.h"
#include "ui/TextureManager.h"

namespace tintara {
namespace {

// Glyphs of the fixture atlas: "a0".."a9" and "b0".."b9" are 20 x 20 except
// the "1"s (10 x 20); "at" and "bt" are 20 x 30.
class BitmapFontTest : public ::testing::Test {
 protected:
  // ui is a member, so it is already built when this body runs and the atlas loads with app()
  // bound. Its destructor resets TextureManager, so the next test loads the atlas afresh.
  BitmapFontTest() { TextureManager::loadAtlas("fontTest_hd"); }

  static std::shared_ptr<BitmapFont> font(const std::string& prefix, double height, double spacing) {
    BitmapFontOptions options;
    options.characters = "0123456789t";
    options.prefix = prefix;
    options.suffix = ".png";
    options.fontHeight = height;
    options.fontWidth = 99;  // nominal only: the layout must not use it
    options.characterSpacing = spacing;
    return std::make_shared<BitmapFont>(options);
  }

  std::shared_ptr<BitmapText> text(const std::shared_ptr<BitmapFont>& f, const std::string& s) {
    auto t = std::make_shared<BitmapText>(f);
    app().stage().root().insert(t);
    t->setText(s);
    return t;
  }

  static std::vector<std::shared_ptr<engine::Sprite>> glyphs(BitmapText& t) {
    std::vector<std::shared_ptr<engine::Sprite>> out;
    for (const auto& c : t.content().children()) out.push_back(std::dynamic_pointer_cast<engine::Sprite>(c));
    return out;
  }

  // The atlas picture a glyph shows.
  static std::string imageOf(const engine::Sprite& glyph) {
    // The sprite's frame is matched to the atlas by its whole rectangle, so two names can be told
    // apart only if their rectangles differ; no match gives "?".
    const engine::SheetFrame& f = glyph.currentSheetFrame();
    for (const AtlasFrame& a : TextureManager::atlas("fontTest_hd")->sheetData)
      if (a.x == f.x && a.y == f.y && a.width == f.width && a.height == f.height) return a.name;
    return "?";
  }

  uitest::HeadlessUi ui;
};

TEST_F(BitmapFontTest, ImageNamesArePrefixCharacterSuffix) {
  BitmapFontOptions options;
  options.characters = "0:";
  options.suffix = "_score.png";
  BitmapFont plain(options);
  EXPECT_EQ(plain.imageNames().at('0'), "0_score.png");
  EXPECT_EQ(plain.imageNames().at(':'), ":_score.png");
  EXPECT_EQ(plain.imageNames().size(), 2u);
  EXPECT_TRUE(plain.canDraw("0:0"));
  EXPECT_FALSE(plain.canDraw("01"));
}

TEST_F(BitmapFontTest, WidthCountsGlyphWidthsAndSpacingAndIsCentredOnTheOrigin) {
  struct Case {
    const char* text;
    double spacing;
    double width;
    std::vector<double> centres;
  };
  // The width is the sum of the glyph widths plus the spacing between neighbours only. For "101"
  // at spacing 2 that is 10 + 20 + 10 + 2 * 2 = 44, so the text starts at -22, the first glyph is
  // centred at -22 + 5 = -17 and the middle one at 0.
  const Case cases[] = {
      {"000", -10, 40, {-10, 0, 10}},         // overlapping glyphs
      {"000", 0, 60, {-20, 0, 20}},
      {"101", 2, 44, {-17, 0, 17}},            // the images' own widths
      {"7", 5, 20, {0}},                       // one glyph: no spacing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " spacing " + std::to_string(c.spacing));
    auto f = font("a", 20, c.spacing);
    auto t = text(f, c.text);
    EXPECT_DOUBLE_EQ(t->textWidth(), c.width);
    const engine::Bounds b = t->content().contentBounds();
    EXPECT_DOUBLE_EQ(b.xMin, -c.width / 2);
    EXPECT_DOUBLE_EQ(b.xMax, c.width / 2);
    auto gs = glyphs(*t);
    ASSERT_EQ(gs.size(), c.centres.size());
    for (std::size_t i = 0; i < gs.size(); ++i) {
      EXPECT_DOUBLE_EQ(gs[i]->x(), c.centres[i]) << "glyph " << i;
      EXPECT_DOUBLE_EQ(gs[i]->y(), 0);
    }
    t->removeSelf();
  }
}

TEST_F(BitmapFontTest, EveryGlyphIsScaledByTheFirstGlyphsHeight) {
  auto f = font("a", 30, 0);
  auto t = text(f, "01");
  ASSERT_TRUE(f->scaleAll().has_value());
  // The first glyph, "0", is 20 high and the font asks for 30, so the scale is 1.5; the width
  // below is then (20 + 10) * 1.5 = 45.
  EXPECT_DOUBLE_EQ(*f->scaleAll(), 1.5);
  for (const auto& g : glyphs(*t)) {
    EXPECT_DOUBLE_EQ(g->xScale(), 1.5);
    EXPECT_DOUBLE_EQ(g->contentBounds().height(), 30);
  }
  EXPECT_DOUBLE_EQ(t->textWidth(), 45);

  // The scale is fixed once: a taller glyph laid out later keeps it.
  t->setText("t0");
  EXPECT_DOUBLE_EQ(*f->scaleAll(), 1.5);
  EXPECT_DOUBLE_EQ(glyphs(*t)[0]->contentBounds().height(), 45);
}

TEST_F(BitmapFontTest, GlyphsOfDifferentHeightsShareTheBottomLine) {
  auto t = text(font("a", 20, 3), "0t0");
  auto gs = glyphs(*t);
  ASSERT_EQ(gs.size(), 3u);
  // To end on the same line, the 30 high "t" has its centre 5 higher than the 20 high digits.
  const double bottom = gs[0]->contentBounds().yMax;
  for (const auto& g : gs) EXPECT_DOUBLE_EQ(g->contentBounds().yMax, bottom);
  EXPECT_DOUBLE_EQ(gs[1]->contentBounds().height(), 30);
  EXPECT_DOUBLE_EQ(gs[1]->contentBounds().xMin, gs[0]->contentBounds().xMax + 3);
}

TEST_F(BitmapFontTest, FontsThatDifferOnlyByPrefixDrawDifferentImages) {
  auto light = text(font("a", 20, 0), "09");
  auto dark = text(font("b", 20, 0), "09");
  auto l = glyphs(*light), d = glyphs(*dark);
  ASSERT_EQ(l.size(), 2u);
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(imageOf(*l[0]), "a0.png");
  EXPECT_EQ(imageOf(*l[1]), "a9.png");
  EXPECT_EQ(imageOf(*d[0]), "b0.png");
  EXPECT_EQ(imageOf(*d[1]), "b9.png");
  EXPECT_DOUBLE_EQ(light->textWidth(), dark->textWidth());
}

TEST_F(BitmapFontTest, ALayoutReplacesTheGlyphsAndAnEmptyTextLeavesNone) {
  auto t = text(font("a", 20, 0), "123");
  auto old = glyphs(*t);
  t->setText("45");
  EXPECT_EQ(t->content().numChildren(), 2u);
  // old still holds the sprites, so they can be asked whether the new layout destroyed them or
  // merely detached them.
  for (const auto& g : old) EXPECT_TRUE(g->isDestroyed());
  t->setText("");
  EXPECT_EQ(t->content().numChildren(), 0u);
  EXPECT_DOUBLE_EQ(t->textWidth(), 0);
}

TEST_F(BitmapFontTest, ACharacterOutsideTheFontNamesItself) {
  auto t = std::make_shared<BitmapText>(font("a", 20, 0));
  try {
    // The valid "1" comes first, so the error must come from the "x", and its message must name
    // it.
    t->setText("1x");
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("x"), std::string::npos);
  }
}

}  // namespace
}  // namespace tintara
