/*
 * Checks how Widget places display objects against edges, shows one display state at a time, and
 * takes touches or lets them pass. The alignment tests run tables: each row gets a fresh rectangle
 * of known bounds, goes through one placing function, and has its final x and y compared with
 * hand-worked numbers. The later tests insert Widget objects under the root and look at their
 * children, bounds and touch callbacks. They all share one fixture, which holds the engine and its
 * 640 by 960 screen.
 */
#include "ui/Widget.h"

#include <gtest/gtest.h>

#include <functional>

#include "ui/UiFixture.h"

namespace tintara {
namespace {

using engine::TouchPhase;
using uitest::errorOf;
using uitest::UiEngine;

// GoogleTest constructs a new fixture for each test, so each one starts with its own engine and
// display tree.
class WidgetTest : public ::testing::Test {
 protected:
  WidgetTest() : ui(640, 960) {}
  // 100 x 50 centred on (200, 300): bounds 150..250 x 275..325.
  std::shared_ptr<engine::Rect> box(engine::Group* parent = nullptr) {
    // Without a parent the rectangle goes on the root; inside a group the same numbers are local,
    // so the group's position shifts the bounds given above.
    return ui.e().display().newRect(parent ? parent : &ui.root(), 200, 300, 100, 50);
  }
  UiEngine ui;
};

TEST_F(WidgetTest, AlignMovesByTheBoundsReadBeforeAnyChange) {
  struct Case {
    const char* name;
    std::map<std::string, double> edges;
    double x, y;
  };
  // A single edge shifts its axis by the edge minus the matching bound. Left 10 gives 10 - 150 =
  // -140, so x goes from 200 to 60; right 640 gives 640 - 250 = 390, so x becomes 590. With both
  // left 10 and right 300 the shifts are -140 and +50, giving 110. An axis with no edge keeps its
  // coordinate.
  const Case cases[] = {
      {"left", {{"left", 10}}, 60, 300},
      {"top", {{"top", 0}}, 200, 25},
      {"right and bottom", {{"right", 640}, {"bottom", 960}}, 590, 935},
      // Both shifts are added, each from the bounds before the call.
      {"left and right", {{"left", 10}, {"right", 300}}, 200 - 140 + 50, 300},
      {"top and bottom", {{"top", 0}, {"bottom", 960}}, 200, 300 - 275 + 635},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Aligning moves the object, so each function needs its own untouched rectangle for the
    // expected shift to hold.
    auto r = box();
    Widget::align(*r, Edges::fromMap(c.edges));
    EXPECT_DOUBLE_EQ(r->x(), c.x);
    EXPECT_DOUBLE_EQ(r->y(), c.y);
    auto b = box();
    Widget::alignBounds(*b, Edges::fromMap(c.edges));  // the same without content scaling
    EXPECT_DOUBLE_EQ(b->x(), c.x);
    EXPECT_DOUBLE_EQ(b->y(), c.y);
  }
  EXPECT_EQ(errorOf([] { Edges::fromMap({{"middle", 3}}); }), "Invalid value for edge:middle");
}

// With anchor (0, 1), x and y name the bottom-left corner, so inside the group at (100, 40) the
// box starts at 300..400 by 290..340 on the screen. It must end at 0..100 by 0..50, which holds
// only if edges are screen coordinates and the group's offset is taken into account.
TEST_F(WidgetTest, AlignWorksWhateverTheAnchorAndInsideAnOffsetGroup) {
  auto group = ui.e().display().newGroup(&ui.root());
  group->setPosition(100, 40);
  auto r = box(group.get());
  r->setAnchor(0, 1);  // bottom-left
  Widget::align(*r, Edges::topLeft(0, 0));
  EXPECT_BOX_NEAR(*r, 0, 0, 100, 50);
}

// alignGroup sets the centre from the edge and half the unscaled size. Left 10 gives 10 + 100 / 2
// = 60 and bottom 960 gives 960 - 50 / 2 = 935. At scale 3 the bounds are 300 wide, so a version
// using them would give 160 instead of 60.
TEST_F(WidgetTest, AlignGroupPlacesByHalfTheObjectsOwnSize) {
  struct Case {
    std::map<std::string, double> edges;
    double x, y;
  };
  const Case cases[] = {{{{"left", 10}}, 60, 300},
                        {{{"right", 640}}, 590, 300},
                        {{{"top", 0}}, 200, 25},
                        {{{"bottom", 960}, {"left", 0}}, 50, 935}};
  for (const Case& c : cases) {
    auto r = box();
    r->setScale(3);  // its own size, not its bounds
    Widget::alignGroup(*r, Edges::fromMap(c.edges));
    EXPECT_DOUBLE_EQ(r->x(), c.x);
    EXPECT_DOUBLE_EQ(r->y(), c.y);
  }
}

// The alignWith variants start at the current x of 200 and end at the aligned 60. The moveFrom
// variants put the object at 60 at once and bring it back to 200. One table covers both directions
// because only the start and end values are swapped.
TEST_F(WidgetTest, TransitionVariantsSlideIntoOrBackFromTheAlignedPlace) {
  using Fn = std::function<engine::TweenHandle(engine::DisplayObject&, const Edges&, engine::TweenParams)>;
  struct Case {
    const char* name;
    Fn fn;
    double startX, endX;
  };
  const Case cases[] = {
      {"alignWithTransition", Widget::alignWithTransition, 200, 60},
      {"alignGroupWithTransition", Widget::alignGroupWithTransition, 200, 60},
      {"moveFromAlignment", Widget::moveFromAlignment, 60, 200},
      {"moveFromAlignmentGroup", Widget::moveFromAlignmentGroup, 60, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = box();
    bool done = false;
    engine::TweenParams tween;
    tween.time = 200;
    tween.onComplete = [&] { done = true; };
    Edges edges;
    edges.left = 10;
    auto handle = c.fn(*r, edges, tween);
    EXPECT_TRUE(handle.active());
    // Checked before time advances, so a moveFrom variant must already have jumped to the aligned
    // place when it returns.
    EXPECT_DOUBLE_EQ(r->x(), c.startX);
    // Halfway through the 200 tween x must lie strictly between both ends; the exact value is left
    // open because it depends on the easing.
    ui.h.advance(100);
    EXPECT_GT(r->x(), std::min(c.startX, c.endX));
    EXPECT_LT(r->x(), std::max(c.startX, c.endX));
    // The steps add up to 220, past the tween's 200, so x must sit exactly on its end value and
    // onComplete must have run.
    ui.h.advance(120);
    EXPECT_DOUBLE_EQ(r->x(), c.endX);
    EXPECT_DOUBLE_EQ(r->y(), 300);
    EXPECT_TRUE(done);
  }
}

TEST_F(WidgetTest, PutInPlaceholderAlignsTopLeftWithThePointInTheParentsCoordinates) {
  auto layout = std::make_shared<Widget>(true);
  ui.root().insert(layout);
  layout->setPosition(30, 40);
  auto w = std::make_shared<Widget>();
  layout->insert(w);
  auto r = ui.e().display().newRect(w.get(), 0, 0, 80, 20);  // centred on the widget's origin
  w->putInPlaceholder(10, 20);
  // The point (10, 20) is in the layout's coordinates, and the layout stands at (30, 40), so the
  // top left corner appears at (40, 60) on the screen.
  EXPECT_BOX_NEAR(*w, 40, 60, 120, 80);
  // The widget's origin is the centre of its 80 wide content, so its own x is the placeholder's 10
  // plus half the width.
  EXPECT_DOUBLE_EQ(w->x(), 10 + 40);
  (void)r;
}

TEST_F(WidgetTest, DisplayStatesShowOneAtATime) {
  auto w = std::make_shared<Widget>();
  ui.root().insert(w);
  auto a = ui.e().display().newRect(nullptr, 5, 5, 10, 10);
  auto b = ui.e().display().newRect(nullptr, 5, 5, 10, 10);
  // Adding a state also takes over its object: it becomes a child of the widget and its position
  // of (5, 5) is reset.
  w->addDisplayStates({{"a", a}, {"b", b}});
  EXPECT_EQ(a->parent(), w.get());
  EXPECT_DOUBLE_EQ(a->x(), 0);  // placed at the widget's origin
  EXPECT_TRUE(a->isVisible());
  EXPECT_TRUE(b->isVisible());  // until a state is chosen

  w->setDisplayState("b");
  EXPECT_FALSE(a->isVisible());
  EXPECT_TRUE(b->isVisible());
  EXPECT_EQ(w->displayState(), "b");
  EXPECT_EQ(w->getDisplayState("a"), a);
  EXPECT_EQ(w->getDisplayState("zzz"), nullptr);

  // The copy makes "pressed" a second name for a's object, so choosing it shows a and hides b.
  w->copyDisplayState("a", "pressed");
  w->setDisplayState("pressed");
  EXPECT_TRUE(a->isVisible());
  EXPECT_FALSE(b->isVisible());
  EXPECT_EQ(errorOf([&] { w->copyDisplayState("q", "r"); }), "State q does not exist");

  // An unknown name throws before anything changes, so the current state stays "pressed".
  EXPECT_EQ(errorOf([&] { w->setDisplayState("zzz"); }), "Unknown state:zzz");
  EXPECT_EQ(w->displayState(), "pressed");

  // A state added again replaces its object, which leaves the widget.
  auto b2 = ui.e().display().newRect(nullptr, 0, 0, 10, 10);
  // No other state refers to b, so replacing it destroys the object; a and b2 remain as the two
  // children.
  w->addDisplayStates({{"b", b2}});
  EXPECT_TRUE(b->isDestroyed());
  EXPECT_EQ(b2->parent(), w.get());
  EXPECT_EQ(w->numChildren(), 2);
  // Replacing "a" keeps its object while "pressed" still shows it.
  w->addDisplayStates({{"a", ui.e().display().newRect(nullptr, 0, 0, 10, 10)}});
  EXPECT_FALSE(a->isDestroyed());
  EXPECT_EQ(w->getDisplayState("pressed"), a);
}

TEST_F(WidgetTest, BoundsIncludeTheirEdgesAndPlainWidgetsLetTouchesPass) {
  auto w = std::make_shared<Widget>();
  ui.root().insert(w);
  auto r = ui.e().display().newRect(w.get(), 200, 300, 100, 50);
  (void)r;
  // The rectangle spans 150..250 by 275..325, so these two points are exactly its opposite
  // corners, and 250.5 is just outside.
  EXPECT_TRUE(w->isWithinBounds(150, 275));
  EXPECT_TRUE(w->isWithinBounds(250, 325));
  EXPECT_FALSE(w->isWithinBounds(250.5, 300));

  auto floor = ui.e().display().newRect(&ui.root(), 0, 0, 2000, 2000);
  // The floor must lie behind the widget; otherwise it would get the tap first and the test would
  // prove nothing about passing through.
  floor->toBack();
  int below = 0;
  auto id = floor->addTouchListener([&](const engine::TouchEvent&) { return ++below, true; });
  (void)id;
  EXPECT_TRUE(ui.h.tap(200, 300));
  // One tap reaches the floor as two touch events, so a count of 2 means the widget consumed
  // neither.
  EXPECT_EQ(below, 2);
}

TEST_F(WidgetTest, FocusedWidgetReceivesEveryPhaseWhereverTheFingerIs) {
  // Notes the order of callbacks. Focus is gained in onPress and given up in onRelease, and each
  // handler returns true to consume its touch.
  struct Recorder : Widget {
    std::vector<std::string> seen;
    bool onPress(const WidgetTouch&) override { return gainFocus(), seen.push_back("press"), true; }
    bool onDrag(const WidgetTouch&) override { return seen.push_back("drag"), true; }
    bool onRelease(const WidgetTouch&) override { return releaseFocus(), seen.push_back("release"), true; }
  };
  auto w = std::make_shared<Recorder>();
  ui.root().insert(w);
  ui.e().display().newRect(w.get(), 200, 300, 100, 50);
  auto other = std::make_shared<Recorder>();
  ui.root().insert(other);
  ui.e().display().newRect(other.get(), 500, 800, 100, 100);

  ui.h.touch(TouchPhase::Began, 200, 300);
  EXPECT_TRUE(w->isFocused());
  ui.h.touch(TouchPhase::Moved, 500, 800);  // over the other widget
  // A cancelled touch has no callback of its own here: it arrives as onRelease, so a widget that
  // gives up focus there is not left holding it.
  ui.h.touch(TouchPhase::Cancelled, 500, 800);
  EXPECT_EQ(w->seen, (std::vector<std::string>{"press", "drag", "release"}));
  EXPECT_TRUE(other->seen.empty());
  EXPECT_FALSE(w->isFocused());
  w->releaseFocus();  // only when focused: harmless
  EXPECT_EQ(ui.e().stage().focus(1), nullptr);
}

}  // namespace
}  // namespace tintara
