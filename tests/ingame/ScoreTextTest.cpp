// The number widget, the next-colour cell and the score display.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "IngameUiFixture.h"
#include "ingame/NextColorCell.h"
#include "ingame/ScoreFonts.h"
#include "ingame/ScoreText.h"
#include "ingame/ScoreView.h"
#include "ui/Digits.h"
#include "ui/Device.h"

namespace tintara {
namespace {

// Checks the widgets that draw numbers: which values the text accepts, how a font's character set
// limits it, and how the next-colour cell and the score display lay their numbers out. ScoreText
// is tried alone first, then through the label and score it provides inside the other two. Sizes
// and gaps are compared after multiplying by the device scale, so the layout checks follow the
// screen in use.
class ScoreTextTest : public ::testing::Test {
 protected:
  ingametest::ShippedUi ui;
};

TEST_F(ScoreTextTest, ShowsNumbersAndTextsItCanDrawAndKeepsItsTextOtherwise) {
  ScoreText pop(ScoreFonts::scorePop());
  struct Case {
    nlohmann::json value;
    std::string shown;
  };
  // Order matters, as one widget takes all the values in turn. "+3a" and "1,5" cannot be drawn
  // with this font and leave the "+30" before them, and "x" leaves the empty text.
  const std::vector<Case> cases = {
      {1234, "1234"}, {"+30", "+30"}, {"+3a", "+30"}, {"1,5", "+30"}, {12.5, "12.5"},
      {40.0, "40"},   {0, "0"},       {"", ""},       {"x", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value.dump());
    pop.setText(c.value);
    EXPECT_EQ(pop.getText(), c.shown);
  }
  pop.setText(2500000);
  EXPECT_EQ(pop.getText(), "2500000") << "a large score is written out in full";
  // One child per drawn character: 2500000 has seven digits.
  EXPECT_EQ(pop.content().numChildren(), 7u);
}

TEST_F(ScoreTextTest, AnyOtherValueIsAnError) {
  ScoreText text(ScoreFonts::smallScore());
  // A known text to start from, so the check at the end can show that the refused values left it
  // alone.
  text.setText(5);
  for (const auto& [value, type] : std::vector<std::pair<nlohmann::json, std::string>>{
           {true, "boolean"}, {nullptr, "null"}, {nlohmann::json::array({1}), "array"}, {{{"a", 1}}, "object"}}) {
    try {
      text.setText(value);
      // Reached when nothing was thrown. It records a failure without throwing, so the remaining
      // values are still tried.
      ADD_FAILURE() << "no error for " << value.dump();
    } catch (const std::invalid_argument& e) {
      EXPECT_EQ(std::string(e.what()), "text type invalid:" + type);
    }
  }
  EXPECT_EQ(text.getText(), "5");
}

TEST_F(ScoreTextTest, FontsWithoutCharactersAcceptDigitsAndCommas) {
  BitmapFontOptions options = ScoreFonts::result();
  // An empty set makes the widget fall back to digits and the comma, which the next check reads
  // back.
  options.characters.clear();
  ScoreText text(options);
  EXPECT_EQ(text.characters(), "0123456789,");
  EXPECT_EQ(ScoreText(ScoreFonts::result()).characters(), "0123456789,") << "thousands grouped";
  // Glyphs are drawn at the font's size times the device scale.
  ScoreText score(ScoreFonts::smallScore());
  score.setText(7);
  EXPECT_NEAR(score.contentBounds().height(), 30 * device().deviceScale, 1e-6);
}

TEST_F(ScoreTextTest, NextColorCellShowsTheColourAndTheForcedCount) {
  auto cell = std::make_shared<NextColorCell>();
  ui.root().insert(cell);
  cell->setPosition(200, 200);
  // The count shown before any setCount() call, so the cell does not start at 0.
  EXPECT_EQ(cell->label()->getText(), "8");
  for (const auto& [color, picture] : std::vector<std::pair<std::string, std::string>>{
           {"r", "red_next.png"}, {"g", "green_next.png"}, {"b", "blue_next.png"},
           {"o", "orange_next.png"}, {"p", "purple_next.png"}}) {
    cell->setColor(color);
    auto shown = std::dynamic_pointer_cast<engine::Sprite>(cell->content()->getDisplayState(color));
    ASSERT_TRUE(shown && shown->isVisible());
    EXPECT_TRUE(ingametest::showsPicture(*shown, picture));
    int visible = 0;
    // Adds 1 for each visible state, so a picture left over from the previous colour would give 2.
    for (const auto& [name, state] : cell->content()->states()) visible += state->isVisible();
    EXPECT_EQ(visible, 1) << color;
  }
  EXPECT_THROW(cell->setColor("x"), std::invalid_argument);

  // The label shows for positive counts. Zero hides it, and a negative count is treated as zero:
  // -3 gives a hidden "0".
  for (const auto& [n, text, visible] : std::vector<std::tuple<int, std::string, bool>>{
           {5, "5", true}, {0, "0", false}, {12, "12", true}, {-3, "0", false}}) {
    cell->setCount(n);
    EXPECT_EQ(cell->label()->getText(), text) << n;
    EXPECT_EQ(cell->label()->isVisible(), visible) << n;
  }
  const engine::Bounds face = cell->content()->contentBounds();
  cell->setCount(3);
  EXPECT_TRUE(cell->badge()->isVisible());
  const engine::Bounds count = cell->label()->contentBounds();
  const engine::Bounds badge = cell->badge()->contentBounds();
  // On its badge, clear of the shape in the disk's middle third.
  EXPECT_NEAR((count.xMin + count.xMax) / 2, (badge.xMin + badge.xMax) / 2, 1e-6);
  EXPECT_NEAR((count.yMin + count.yMax) / 2, (badge.yMin + badge.yMax) / 2, 1.5);
  // The count belongs in the lower right of the face. For a face from 0 to 100 in both directions
  // it must start beyond 60, and may reach past the right edge by less than 10.
  EXPECT_GT(count.xMin, face.xMin + face.width() * 0.6);
  EXPECT_GT(count.yMin, face.yMin + face.height() * 0.6);
  EXPECT_LT(count.xMax, face.xMax + face.width() * 0.1);
  cell->setCount(0);
  EXPECT_FALSE(cell->badge()->isVisible()) << "no badge without a count";

  int changes = 0;
  // Subscribed just before the tap, so the colours set above are not counted and one tap must give
  // exactly one event.
  cell->addEventListener("onChangeColor", [&](const engine::Event&) { ++changes; });
  ui.tapOn(*cell);
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(cell->content()->isVisible()) << "pressing shows the same face";
}

TEST_F(ScoreTextTest, ScoreDisplayKeepsItsRightEdgeAndItsGap) {
  auto view = std::make_shared<ScoreView>(600, 80);
  ui.root().insert(view);
  // The values grow from one digit to seven, and 9 to 10 adds a digit. As the right edge stays at
  // 600, the number must grow to the left and push its label along.
  for (long long value : {0LL, 9LL, 10LL, 12345LL, 9999999LL}) {
    view->setScore(value);
    EXPECT_EQ(view->score()->getText(), digits::grouped(value));
    const engine::Bounds all = view->contentBounds();
    EXPECT_NEAR(all.xMax, 600, 1e-6) << value;
    // Measured from the label's right edge to the number's left edge, since the label stands
    // before the number.
    const double gap = view->score()->contentBounds().xMin - view->label()->contentBounds().xMax;
    EXPECT_NEAR(gap, 10 * device().deviceScale, 1e-6) << value;
    EXPECT_NEAR(view->y(), 80, 1e-6);
  }
  view->setScore(100);
  // setScore() replaces the total while addScore() adds to it: 100 + 30 = 130.
  view->addScore(30);
  EXPECT_EQ(view->value(), 130);
  EXPECT_EQ(view->score()->getText(), "130");
}

}  // namespace
}  // namespace tintara
