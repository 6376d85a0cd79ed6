/*
 * Follows one BitmapText through changes of text, alignment and font and checks where its glyphs
 * end up. The fixture puts the text at x 600 with a font that draws its pictures at twice their
 * size, and bounds() reads the resulting extent on the stage. A new layout must keep the aligned
 * end, or the middle, at 600.
 */
#include "ui/BitmapText.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ui/HeadlessUiFixture.h"
#include "ui/TextAlignment.h"
#include "ui/TextureManager.h"

namespace tintara {
namespace {

class BitmapTextTest : public ::testing::Test {
 protected:
  BitmapTextTest() {
    TextureManager::loadAtlas("fontTest_hd");
    BitmapFontOptions options;
    options.characters = "0123456789";
    options.prefix = "a";
    options.suffix = ".png";
    options.fontHeight = 40;  // the 20 px pictures drawn twice as large
    options.characterSpacing = -4;
    font = std::make_shared<BitmapFont>(options);
    options.prefix = "b";
    other = std::make_shared<BitmapFont>(options);
    text = std::make_shared<BitmapText>(font);
    app().stage().root().insert(text);
    text->setPosition(600, 100);
  }

  engine::Bounds bounds() const { return text->content().contentBounds(); }

  uitest::HeadlessUi ui;
  std::shared_ptr<BitmapFont> font, other;
  std::shared_ptr<BitmapText> text;
};

TEST_F(BitmapTextTest, StartsEmptyAndCentred) {
  EXPECT_EQ(text->getText(), "");
  EXPECT_EQ(text->alignment(), TextAlignment::Center);
  EXPECT_EQ(text->content().numChildren(), 0u);
  text->setText("42");
  EXPECT_EQ(text->getText(), "42");
  // The 20 px glyphs are doubled to 40 but the spacing of -4 is not: the width is 76, where a
  // scaled spacing would give 72.
  EXPECT_DOUBLE_EQ(text->textWidth(), 40 + 40 - 4);
  EXPECT_DOUBLE_EQ((bounds().xMin + bounds().xMax) / 2, 600);
}

TEST_F(BitmapTextTest, EachAlignmentKeepsItsEndFixedWhileTheNumberGrows) {
  struct Case {
    const char* alignment;
    double (*anchor)(const engine::Bounds&);
  };
  const Case cases[] = {
      {TextAlignment::Right, [](const engine::Bounds& b) { return b.xMax; }},
      {TextAlignment::Left, [](const engine::Bounds& b) { return b.xMin; }},
      {TextAlignment::Center, [](const engine::Bounds& b) { return (b.xMin + b.xMax) / 2; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.alignment);
    text->setText("9");
    text->setAlignment(c.alignment);
    EXPECT_DOUBLE_EQ(c.anchor(bounds()), 600);
    double previousWidth = bounds().width();
    // The numbers are ordered by drawn width. A "1" is half as wide as the other digits, so from
    // 40 for "9" they go 56, 76, 92 and 128; for "10" that is 20 + 40 - 4 = 56.
    for (const char* n : {"10", "99", "100", "1250"}) {
      text->setText(n);
      EXPECT_DOUBLE_EQ(c.anchor(bounds()), 600) << n;
      EXPECT_GT(bounds().width(), previousWidth - 1e-9) << n;
      previousWidth = bounds().width();
    }
  }
}

TEST_F(BitmapTextTest, SetFontLaysTheTextOutAgainOnlyForAnotherFont) {
  text->setAlignment(TextAlignment::Right);
  text->setText("808");
  // The identity of the first glyph shows whether a layout took place, since a layout destroys the
  // old sprites and makes new ones.
  auto firstGlyph = text->content().child(0);
  text->setFont(font);
  EXPECT_EQ(text->content().child(0), firstGlyph);  // same font: untouched

  text->setFont(other);
  EXPECT_EQ(text->font(), other);
  EXPECT_TRUE(firstGlyph->isDestroyed());
  EXPECT_EQ(text->content().numChildren(), 3u);
  EXPECT_DOUBLE_EQ(bounds().xMax, 600);  // the alignment is applied again
}

}  // namespace
}  // namespace tintara
