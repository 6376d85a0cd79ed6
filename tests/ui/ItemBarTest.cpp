/*
 * Checks where bars put their items and how far each bar's running offset moves. Boxes go in at a
 * deliberately wrong position, so a test reads their edges in the bar's own coordinates and
 * compares them with sums of sizes and gaps. The later tests put a bar or a rectangle on the
 * headless stage and tap it, which shows whether a touch was consumed. The fixture owns the
 * headless UI that the app() calls rely on.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/Engine.h"
#include "ui/HeadlessUiFixture.h"
#include "ui/HorizontalItemBar.h"
#include "ui/VerticalItemBar.h"
#include "ui/WidgetGroupUtils.h"

namespace tintara {
namespace {

class ItemBarTest : public ::testing::Test {
 protected:
  // A w x h box centred on its origin, placed somewhere odd so placement must move it.
  static std::shared_ptr<engine::Rect> box(double w, double h) {
    auto r = std::make_shared<engine::Rect>(app().display().context(), w, h);
    r->setPosition(33, 77);
    return r;
  }
  static engine::Bounds in(const engine::DisplayObject& o) { return WidgetGroupUtils::boundsInParent(o); }

  uitest::HeadlessUi ui;
};

TEST_F(ItemBarTest, VerticalBarStacksByOffsetWithGapsAndShrinksOnRemoval) {
  ItemBarOptions options;
  options.gap = 5;
  options.startOffset = 20;
  auto bar = std::make_shared<VerticalItemBar>(options);
  auto a = box(100, 50), b = box(60, 30), c = box(10, 10);
  bar->addItem(a);
  EXPECT_DOUBLE_EQ(in(*a).yMin, 20);
  EXPECT_DOUBLE_EQ(a->x(), 0);
  // The offset is where the next item's leading edge goes: start 20, height 50 and gap 5 give 75.
  EXPECT_DOUBLE_EQ(bar->currentYOffset(), 20 + 50 + 5);
  bar->addItem(b, 10);
  EXPECT_DOUBLE_EQ(in(*b).yMin, 75 + 10);
  EXPECT_DOUBLE_EQ(bar->currentYOffset(), 75 + 30 + 5 + 10);
  bar->removeItem(*a);
  EXPECT_TRUE(a->isDestroyed());
  // Removal takes back the item's height and the regular gap, 50 + 5, leaving 65.
  EXPECT_DOUBLE_EQ(bar->currentYOffset(), 120 - 55);
  bar->removeItem(*c);  // not in the bar: nothing changes
  EXPECT_DOUBLE_EQ(bar->currentYOffset(), 65);
}

TEST_F(ItemBarTest, HorizontalBarLinesUpAlongX) {
  ItemBarOptions options;
  options.gap = 4;
  auto bar = std::make_shared<HorizontalItemBar>(options);
  auto a = box(30, 80), b = box(50, 20);
  bar->addItem(a);
  bar->addItem(b, 6);
  EXPECT_DOUBLE_EQ(in(*a).xMin, 0);
  EXPECT_DOUBLE_EQ(in(*b).xMin, 30 + 4 + 6);
  EXPECT_DOUBLE_EQ(a->y(), 0);
  EXPECT_DOUBLE_EQ(b->y(), 0);
  EXPECT_DOUBLE_EQ(bar->currentXOffset(), 30 + 4 + 50 + 4 + 6);
  bar->removeItem(*b);
  // This leaves 40, which is a's 30 + 4 plus the 6 requested when b was added.
  EXPECT_DOUBLE_EQ(bar->currentXOffset(), 94 - 50 - 4);  // the extra gap stays
}

TEST_F(ItemBarTest, InsertingAtEitherEndUsesTheBarsCurrentEdges) {
  auto bar = std::make_shared<VerticalItemBar>();
  auto first = box(100, 40), below = box(100, 20), above = box(80, 30);
  bar->insertItemBottom(first);  // an empty bar starts at its origin
  EXPECT_DOUBLE_EQ(in(*first).yMin, 0);
  bar->insertItemBottom(below, 10);
  EXPECT_DOUBLE_EQ(in(*below).yMin, 50);
  bar->insertItemTop(above, 5);
  EXPECT_DOUBLE_EQ(in(*above).yMax, -5);
  EXPECT_DOUBLE_EQ(above->x(), 0);
  // The bar now runs from -35 (30 high, ending at -5) down to 70 (20 high, starting at 50), 105 in
  // all.
  EXPECT_DOUBLE_EQ(bar->localBox().height(), 35 + 70);
}

TEST_F(ItemBarTest, ABackgroundSitsAtTheOriginSwallowsTouchesAndStartsTheRows) {
  for (const bool vertical : {true, false}) {
    SCOPED_TRACE(vertical ? "vertical" : "horizontal");
    ItemBarOptions options;
    // A fresh box for each pass, since the bar takes it as a child. It is 200 x 100 about its
    // origin, so its edges lie at -100 and -50.
    options.background = box(200, 100);
    std::shared_ptr<Widget> bar;
    auto row = box(20, 20);
    if (vertical) {
      auto v = std::make_shared<VerticalItemBar>(options);
      EXPECT_DOUBLE_EQ(v->currentYOffset(), -50);  // the background's top edge
      v->addItem(row);
      EXPECT_DOUBLE_EQ(in(*row).yMin, -50);
      bar = v;
    } else {
      auto hz = std::make_shared<HorizontalItemBar>(options);
      EXPECT_DOUBLE_EQ(hz->currentXOffset(), -100);  // its left edge
      hz->addItem(row);
      EXPECT_DOUBLE_EQ(in(*row).xMin, -100);
      bar = hz;
    }
    EXPECT_DOUBLE_EQ(options.background->x(), 0);
    EXPECT_DOUBLE_EQ(options.background->y(), 0);
    EXPECT_TRUE(WidgetGroupUtils::hasInputBlocker(*options.background));
    app().stage().root().insert(bar);
    bar->setPosition(360, 640);
    // The point is 90 right of and 40 below the centre, inside the background but clear of the
    // row, so only the background can consume the tap.
    EXPECT_TRUE(ui.h.tap(360 + 90, 640 + 40));
    // Off the stage before the next pass, or this bar could answer the other one's tap.
    bar->removeSelf();
  }
}

TEST_F(ItemBarTest, InputBlockerSwallowsTouchesUntilRemoved) {
  auto r = app().display().newRect(nullptr, 100, 100, 50, 50);
  EXPECT_FALSE(ui.h.tap(100, 100));
  WidgetGroupUtils::addInputBlocker(*r);
  WidgetGroupUtils::addInputBlocker(*r);  // once is enough
  EXPECT_TRUE(ui.h.tap(100, 100));
  WidgetGroupUtils::removeInputBlocker(*r);
  EXPECT_FALSE(WidgetGroupUtils::hasInputBlocker(*r));
  // One removal after two adds leaves no listener, so the second add registered nothing extra.
  EXPECT_FALSE(r->hasTouchListeners());
  EXPECT_FALSE(ui.h.tap(100, 100));
  WidgetGroupUtils::removeInputBlocker(*r);  // again: harmless
}

}  // namespace
}  // namespace tintara
