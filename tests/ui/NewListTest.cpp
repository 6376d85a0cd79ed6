#include "ui/NewList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "ui/CountingButton.h"
#include "ui/HeadlessUiFixture.h"
#include "ui/ListItem.h"

namespace tintara {
namespace {

using engine::TouchPhase;
using uitest::CountingButton;
constexpr double kFrame = 1000.0 / 60;
constexpr double kRowHeight = 100;

// A row that records what the list delivers to it.
class Row : public ListItem {
 public:
  explicit Row(int index) : index(index) {
    insert(std::make_shared<engine::Rect>(app().display().context(), 720, kRowHeight));
  }
  bool onPress(const WidgetTouch& e) override {
    ++presses;
    return ListItem::onPress(e);
  }
  bool onDrag(const WidgetTouch& e) override {
    ++drags;
    return ListItem::onDrag(e);
  }
  bool onRelease(const WidgetTouch& e) override {
    releases.push_back(e.skipPerfrom);
    return ListItem::onRelease(e);
  }
  int index;
  int presses = 0, drags = 0;
  std::vector<bool> releases;  // skipPerfrom of each release
};

class NewListTest : public ::testing::Test {
 protected:
  // n rows of 100 px; the list is placed so that its rows span the screen.
  std::shared_ptr<NewList> makeList(int n, NewListOptions options = {}) {
    auto list = std::make_shared<NewList>(options);
    app().stage().root().insert(list);
    list->setX(360);
    builds.assign(n + 1, 0);
    for (int i = 1; i <= n; ++i) {
      list->addItem([this, i]() -> DisplayObjectPtr {
        ++builds[i];
        return std::make_shared<Row>(i);
      });
    }
    list->initRender();
    return list;
  }

  static std::shared_ptr<Row> row(NewList& list, int index) {
    return std::dynamic_pointer_cast<Row>(list.datas()[index - 1]->displayObject);
  }
  static engine::Bounds rowBounds(NewList& list, int index) { return row(list, index)->contentBounds(); }
  static double barTop(NewList& list) { return list.listItems().contentBounds().yMin; }
  static double barBottom(NewList& list) { return list.listItems().contentBounds().yMax; }

  // Moves the finger by dy in steps no larger than a row, so the render
  // window keeps up (it builds at most one row per event).
  void dragBy(double& y, double dy, double x = 360) {
    const int steps = static_cast<int>(std::ceil(std::abs(dy) / 50));
    for (int i = 0; i < steps; ++i) {
      y += dy / steps;
      h.touch(TouchPhase::Moved, x, y);
    }
  }

  // A finger that goes down at y, moves dy over n frames, and lifts unless told not to.
  double swipe(double y, double dy, int n, bool lift = true, double x = 360) {
    h.touch(TouchPhase::Began, x, y);
    for (int i = 0; i < n; ++i) {
      h.frames(1);
      dragBy(y, dy / n, x);
    }
    h.frames(1);
    if (lift) h.touch(TouchPhase::Ended, x, y);
    return y;
  }

  // The rendered rows are one unbroken run, each one directly below the last.
  static void expectUnbrokenRun(NewList& list) {
    for (int i = 1; i <= static_cast<int>(list.datas().size()); ++i) {
      const bool rendered = list.datas()[i - 1]->displayObject != nullptr;
      EXPECT_EQ(rendered, i >= list.firstIndex() && i <= list.lastIndex()) << "row " << i;
    }
    for (int i = list.firstIndex() + 1; i <= list.lastIndex(); ++i)
      EXPECT_NEAR(rowBounds(list, i).yMin, rowBounds(list, i - 1).yMax, 1e-6) << "row " << i;
  }

  uitest::HeadlessUi ui;
  engine::HeadlessEngine& h = ui.h;
  std::vector<int> builds;
};

TEST_F(NewListTest, FirstLayoutBuildsRowsDownToTheWindowAndSettlesIn50ms) {
  NewListOptions options;
  options.top = 200;
  auto list = makeList(200, options);
  // Rows stop after the first whose bottom passes twice the screen height.
  EXPECT_EQ(list->firstIndex(), 1);
  EXPECT_EQ(list->lastIndex(), 26);
  EXPECT_EQ(builds[26], 1);
  EXPECT_EQ(builds[27], 0);
  expectUnbrokenRun(*list);
  EXPECT_EQ(list->datas()[0]->displayObject, row(*list, 1));
  EXPECT_EQ(list->dataOf(*row(*list, 3)), list->datas()[2]);

  // From where the rows were built to the viewport top, quadratic ease-out.
  EXPECT_DOUBLE_EQ(barTop(*list), 0);
  h.frames(1);
  const double t = kFrame / 50;
  EXPECT_NEAR(barTop(*list), 200 * t * (2 - t), 1e-6);
  h.advance(50 - kFrame);
  EXPECT_DOUBLE_EQ(barTop(*list), 200);
  EXPECT_FALSE(list->isSettling());

  // Resting against the bottom: a short list ends at the viewport's bottom.
  options.alignDirection = "bottom";
  auto bottom = makeList(3, options);
  h.advance(50);
  EXPECT_DOUBLE_EQ(barBottom(*bottom), 1280);
}

TEST_F(NewListTest, DraggingPastEitherEndMovesOnlyFourTenthsAsFar) {
  NewListOptions options;
  options.renderAll = true;
  auto list = makeList(30, options);
  h.advance(50);
  double y = 600;
  h.touch(TouchPhase::Began, 360, y);
  h.touch(TouchPhase::Moved, 360, y += 20);  // row 1 was at the top: full step
  EXPECT_DOUBLE_EQ(barTop(*list), 20);
  h.touch(TouchPhase::Moved, 360, y += 100);  // now below the top: resisted
  EXPECT_DOUBLE_EQ(barTop(*list), 60);
  h.touch(TouchPhase::Moved, 360, y -= 60);  // pushing back in: full step
  EXPECT_DOUBLE_EQ(barTop(*list), 0);
  h.touch(TouchPhase::Moved, 360, y -= 1700);  // to 20 px short of the last row's top reaching the bottom
  EXPECT_DOUBLE_EQ(barTop(*list), -1700);
  EXPECT_DOUBLE_EQ(rowBounds(*list, 30).yMin, 1200);
  h.touch(TouchPhase::Moved, 360, y -= 100);  // the last row's top is above the bottom: resisted
  EXPECT_DOUBLE_EQ(barTop(*list), -1740);
  h.touch(TouchPhase::Ended, 360, y);
}

TEST_F(NewListTest, AFlingEntersTheGlideAtTheSpeedLimitAndFrictionStopsIt) {
  auto list = makeList(200);
  h.advance(50);
  double y = 1200;
  h.touch(TouchPhase::Began, 360, y);
  for (int i = 0; i < 4; ++i) {
    h.frames(1);
    dragBy(y, -200);  // 12 px per ms
  }
  h.frames(1);
  EXPECT_DOUBLE_EQ(list->velocity(), -5);
  h.touch(TouchPhase::Ended, 360, y);
  EXPECT_TRUE(list->isGliding());

  std::vector<double> speeds;
  engine::Subscription watch = h->runtime().addEnterFrame([&](const engine::FrameEvent&) {
    speeds.push_back(list->velocity());
  });
  const double before = list->listItems().y();
  h.frames(1);
  ASSERT_EQ(speeds.size(), 1u);
  EXPECT_DOUBLE_EQ(speeds[0], -4.75);  // friction from the first glide frame on
  EXPECT_DOUBLE_EQ(list->listItems().y(), std::floor(before - 4.75 * kFrame));

  h.advance(3000);
  EXPECT_FALSE(list->isGliding());
  ASSERT_GE(speeds.size(), 3u);
  // Friction once a frame, until the first frame that finds the speed under 0.1.
  const std::size_t last = std::find(speeds.begin(), speeds.end(), 0.0) - speeds.begin();
  ASSERT_LT(last, speeds.size());
  for (std::size_t i = 1; i < last; ++i) EXPECT_NEAR(speeds[i], speeds[i - 1] * 0.95, 1e-12);
  EXPECT_LT(std::abs(speeds[last - 1]), 0.1);
  EXPECT_GE(std::abs(speeds[last - 2]), 0.1);
  for (std::size_t i = last; i < speeds.size(); ++i) EXPECT_EQ(speeds[i], 0);
  // Whole pixels once it glides.
  EXPECT_EQ(list->listItems().y(), std::floor(list->listItems().y()));
  expectUnbrokenRun(*list);
}

TEST_F(NewListTest, SpeedFollowsTheFingerWhileDragging) {
  auto list = makeList(200);
  h.advance(50);
  double y = 1000;
  h.touch(TouchPhase::Began, 360, y);
  for (int i = 0; i < 5; ++i) {
    h.frames(1);
    h.touch(TouchPhase::Moved, 360, y -= 30);
  }
  h.frames(1);
  EXPECT_NEAR(list->velocity(), -30 / kFrame, 1e-9);
  // A finger that stops holds the content still.
  h.frames(1);
  EXPECT_DOUBLE_EQ(list->velocity(), 0);
  h.touch(TouchPhase::Ended, 360, y);
  h.frames(1);
  EXPECT_FALSE(list->isGliding());
}

TEST_F(NewListTest, PulledPastAnEndItSpringsBackIn300ms) {
  struct Case {
    const char* name;
    int rows;
    std::string alignDirection;
    std::vector<double> moves;  // finger steps
    bool topEdge;               // which edge of the rows ends where
    double edge;
  };
  const Case cases[] = {
      {"past the top", 30, "top", {20, 100}, true, 0},
      {"past the bottom", 30, "top", {-1700, -100}, false, 1280},
      {"short list, bottom", 5, "bottom", {-30}, false, 1280},
      {"short list, top", 5, "top", {-30}, true, 0},  // even pulled up, it rests at its top
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NewListOptions options;
    options.renderAll = true;
    options.alignDirection = c.alignDirection;
    auto list = makeList(c.rows, options);
    h.advance(50);
    double y = 640;
    h.touch(TouchPhase::Began, 360, y);
    for (double m : c.moves) h.touch(TouchPhase::Moved, 360, y += m);
    h.touch(TouchPhase::Ended, 360, y);
    const double pulled = c.topEdge ? barTop(*list) : barBottom(*list);
    ASSERT_NE(pulled, c.edge);

    h.frames(1);  // the first glide frame hands over to the settle
    EXPECT_FALSE(list->isGliding());
    EXPECT_TRUE(list->isSettling());
    EXPECT_DOUBLE_EQ(c.topEdge ? barTop(*list) : barBottom(*list), pulled);
    h.advance(150);
    EXPECT_NEAR(c.topEdge ? barTop(*list) : barBottom(*list), pulled + (c.edge - pulled) * 0.75, 1e-6);
    h.advance(150 - kFrame);
    EXPECT_TRUE(list->isSettling());
    h.advance(kFrame);
    EXPECT_NEAR(c.topEdge ? barTop(*list) : barBottom(*list), c.edge, 1e-9);
    EXPECT_FALSE(list->isSettling());
    list->removeSelf();
  }
}

TEST_F(NewListTest, ARowTellsATapFromADragByTenPixels) {
  struct Case {
    double dx, dy;
    bool delivered;
    bool skipPerfrom;
  };
  const Case cases[] = {
      {0, 0, true, false},  {9, 9, true, false},   {-9, 0, true, false}, {10, 0, true, true},
      {0, 10, true, true},  {0, -10, true, true},  {200, 0, true, true},
      {0, 0, false, false},  // released outside the row: nothing delivered (see below)
  };
  NewListOptions options;
  options.renderAll = true;
  options.disableShift = true;
  auto list = makeList(10, options);
  h.advance(50);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(i);
    auto target = row(*list, 5);
    const engine::Bounds b = target->contentBounds();
    const double x = 300, y = (b.yMin + b.yMax) / 2;
    target->releases.clear();
    h.touch(TouchPhase::Began, x, y);
    EXPECT_EQ(target->presses, static_cast<int>(i) + 1);
    if (!c.delivered) {
      // Sideways out of the row: with shifting off the content does not follow.
      h.touch(TouchPhase::Moved, x, y + 5);
      h.touch(TouchPhase::Ended, x, y + 200 + 5);
    } else {
      h.touch(TouchPhase::Moved, x + c.dx, y + c.dy);
      h.touch(TouchPhase::Ended, x + c.dx, y + c.dy);
    }
    EXPECT_EQ(target->drags, static_cast<int>(i) + 1);
    if (c.delivered) {
      ASSERT_EQ(target->releases.size(), 1u);
      EXPECT_EQ(target->releases[0], c.skipPerfrom);
    } else {
      EXPECT_TRUE(target->releases.empty());
    }
    h.advance(400);  // let any settle finish
    list->scrollToTop();
  }
}

TEST_F(NewListTest, RenderAllBuildsEveryRowOnceAndNeverDestroysOne) {
  NewListOptions options;
  options.renderAll = true;
  auto list = makeList(60, options);
  EXPECT_EQ(list->firstIndex(), 1);
  EXPECT_EQ(list->lastIndex(), 60);
  h.advance(50);
  double y = 1200;
  h.touch(TouchPhase::Began, 360, y);
  for (int i = 0; i < 10; ++i) {
    h.frames(1);
    dragBy(y, -100);
  }
  h.touch(TouchPhase::Ended, 360, y);
  h.advance(3000);
  list->scrollToTop();
  for (int i = 1; i <= 60; ++i) EXPECT_EQ(builds[i], 1) << "row " << i;
  EXPECT_EQ(list->lastIndex() - list->firstIndex() + 1, 60);
}

TEST_F(NewListTest, TheVirtualWindowFollowsTheScrollAndWidensForAFastOne) {
  auto list = makeList(200);
  h.advance(50);
  // Slow drags a long way up: rows are built below and dropped above.
  for (int i = 0; i < 6; ++i) swipe(1250, -1000, 60);
  h.advance(2000);
  EXPECT_FALSE(list->isGliding());
  expectUnbrokenRun(*list);
  EXPECT_GT(list->firstIndex(), 1);
  // Within about a screen above and two screens below the viewport.
  EXPECT_LE(rowBounds(*list, list->firstIndex()).yMin, -1280 + kRowHeight);
  EXPECT_GT(rowBounds(*list, list->firstIndex()).yMin, -1280 - kRowHeight);
  EXPECT_GE(rowBounds(*list, list->lastIndex()).yMax, 2560 - kRowHeight);
  EXPECT_LE(rowBounds(*list, list->lastIndex()).yMax, 2560 + kRowHeight);
  for (int i = 1; i < list->firstIndex(); ++i) EXPECT_EQ(builds[i], 1) << "row " << i;

  // A fast fling up: the lower edge moves out to three screens.
  swipe(1200, -600, 4);
  double lowest = 0;
  int fastFrames = 0;
  while (list->velocity() < -3) {
    h.frames(1);
    lowest = std::max(lowest, rowBounds(*list, list->lastIndex()).yMax);
    ++fastFrames;
  }
  EXPECT_GT(fastFrames, 5);
  EXPECT_GT(lowest, 2560 + kRowHeight);
  EXPECT_LE(lowest, 3840 + kRowHeight);
  h.advance(3000);
  expectUnbrokenRun(*list);
}

TEST_F(NewListTest, ScrollToTopRebuildsFromRowOneAtOnce) {
  auto list = makeList(200);
  h.advance(50);
  for (int k = 0; k < 8; ++k) swipe(1250, -1000, 10);
  h.frames(2);
  ASSERT_GT(list->firstIndex(), 20);
  EXPECT_TRUE(list->isGliding());

  list->scrollToTop();
  EXPECT_FALSE(list->isGliding());
  EXPECT_FALSE(list->isSettling());
  EXPECT_EQ(list->velocity(), 0);
  EXPECT_EQ(list->firstIndex(), 1);
  EXPECT_DOUBLE_EQ(rowBounds(*list, 1).yMin, 0);
  expectUnbrokenRun(*list);
  h.advance(500);
  EXPECT_DOUBLE_EQ(rowBounds(*list, 1).yMin, 0);  // no animation follows
}

TEST_F(NewListTest, ShiftingSidewaysReportsFocusShiftAndRelease) {
  auto list = makeList(20);
  h.advance(50);
  std::vector<std::string> names;
  std::vector<engine::Json> fields;
  for (const char* name : {"listFocus", "listShift", "listRelease"}) {
    list->addEventListener(name, [&](const engine::Event& e) {
      names.push_back(e.name);
      fields.push_back(e.fields);
    });
  }
  const double barY = list->listItems().y();
  h.touch(TouchPhase::Began, 300, 500);
  h.frames(1);
  h.touch(TouchPhase::Moved, 330, 505);  // more across than down: a shift
  h.frames(1);
  h.touch(TouchPhase::Moved, 380, 540);  // stays a shift
  h.frames(1);
  h.touch(TouchPhase::Ended, 390, 540);
  EXPECT_EQ(names, (std::vector<std::string>{"listFocus", "listShift", "listShift", "listRelease"}));
  EXPECT_EQ(fields[1]["delta"], 30);
  EXPECT_EQ(fields[2]["delta"], 80);
  EXPECT_EQ(fields[3]["delta"], 90);
  EXPECT_NEAR(fields[3]["velocity"].get<double>(), 50 / kFrame, 1e-9);
  EXPECT_DOUBLE_EQ(list->tracker()->x(), 80);
  EXPECT_DOUBLE_EQ(list->listItems().y(), barY);  // nothing scrolled
  h.frames(1);
  EXPECT_FALSE(list->isGliding());

  // With shifting off the same gesture drags.
  NewListOptions options;
  options.disableShift = true;
  auto plain = makeList(20, options);
  h.advance(50);
  names.clear();
  plain->addEventListener("listShift", [&](const engine::Event& e) { names.push_back(e.name); });
  h.touch(TouchPhase::Began, 300, 500);
  h.touch(TouchPhase::Moved, 330, 505);
  h.touch(TouchPhase::Ended, 330, 505);
  EXPECT_TRUE(names.empty());
  EXPECT_DOUBLE_EQ(plain->listItems().y(), 5);
}

TEST_F(NewListTest, ANewTouchStopsAGlideOnTheSpot) {
  auto list = makeList(200);
  h.advance(50);
  swipe(1200, -450, 3);
  h.frames(5);
  ASSERT_TRUE(list->isGliding());
  h.touch(TouchPhase::Began, 360, 600);
  const double at = list->listItems().y();
  EXPECT_FALSE(list->isGliding());
  h.frames(3);
  h.touch(TouchPhase::Ended, 360, 600);  // a tap: no glide with the old speed
  h.advance(500);
  EXPECT_DOUBLE_EQ(list->listItems().y(), at);
}

TEST_F(NewListTest, AListWithoutRowsLetsTouchesThrough) {
  auto list = makeList(0);
  int beneath = 0;
  auto under = app().display().newRect(nullptr, 360, 640, 720, 1280);
  under->toBack();
  (void)under->addTouchListener([&](const engine::TouchEvent&) { return ++beneath, true; });
  EXPECT_TRUE(h.tap(360, 640));
  EXPECT_EQ(beneath, 2);
  EXPECT_FALSE(list->isTracking());

  auto full = makeList(3);
  EXPECT_TRUE(h.tap(360, 640));  // the list's touch receiver covers the screen
  EXPECT_EQ(beneath, 2);
}

TEST_F(NewListTest, AButtonInARowNeverKeepsTheScreensTouchesAfterTheGesture) {
  std::shared_ptr<CountingButton> button;
  NewListOptions options;
  options.renderAll = true;
  auto list = std::make_shared<NewList>(options);
  app().stage().root().insert(list);
  list->setX(360);
  for (int i = 0; i < 5; ++i) {
    list->addItem([&]() -> DisplayObjectPtr {
      auto item = std::make_shared<Row>(0);
      auto b = std::make_shared<CountingButton>();
      item->insert(b);
      if (!button) button = b;
      return item;
    });
  }
  list->initRender();
  h.advance(50);
  const engine::Bounds b = button->contentBounds();
  const double x = (b.xMin + b.xMax) / 2, y = (b.yMin + b.yMax) / 2;

  // A plain tap on the row's button acts.
  h.tap(x, y);
  EXPECT_EQ(button->actions, 1);

  // Sideways off the button and back, then off the row before lifting.
  h.touch(TouchPhase::Began, x, y);
  h.touch(TouchPhase::Moved, x + 300, y);
  h.touch(TouchPhase::Moved, x, y);
  EXPECT_TRUE(button->isFocused());
  h.touch(TouchPhase::Ended, x + 20, y + 120);
  EXPECT_EQ(button->actions, 1);
  EXPECT_FALSE(button->isFocused());
  EXPECT_EQ(app().stage().focus(1), nullptr);
  // The next touch goes to the list again, not to the button.
  h.touch(TouchPhase::Began, 100, 1000);
  EXPECT_TRUE(list->isTracking());
  h.touch(TouchPhase::Ended, 100, 1000);
}

TEST_F(NewListTest, ATouchThatBeganElsewhereNeverMovesTheList) {
  auto list = makeList(200);
  h.advance(50);
  swipe(900, -300, 5);  // an earlier gesture of the list's own
  h.advance(3000);
  ASSERT_FALSE(list->isGliding());
  const double at = list->listItems().y();

  // A finger pressed on a button over the list, slid off it onto the rows, lifted there.
  auto button = std::make_shared<CountingButton>();
  app().stage().root().insert(button);
  button->setPosition(360, 1200);
  h.touch(TouchPhase::Began, 360, 1200);
  for (double y = 1150; y >= 700; y -= 50) {
    h.frames(1);
    h.touch(TouchPhase::Moved, 360, y);
  }
  h.touch(TouchPhase::Ended, 360, 700);
  EXPECT_DOUBLE_EQ(list->listItems().y(), at);
  EXPECT_FALSE(list->isTracking());
  h.advance(500);
  EXPECT_DOUBLE_EQ(list->listItems().y(), at);
  expectUnbrokenRun(*list);

  // The list's own next gesture still drags it.
  swipe(900, -100, 2, false);
  EXPECT_DOUBLE_EQ(list->listItems().y(), at - 100);
  h.touch(TouchPhase::Ended, 360, 800);
}

TEST_F(NewListTest, AListDestroyedMidMotionNeverCallsBackIntoIt) {
  enum class When { Settling, Dragging, Gliding, SpringingBack };
  for (When when : {When::Settling, When::Dragging, When::Gliding, When::SpringingBack}) {
    SCOPED_TRACE(static_cast<int>(when));
    std::weak_ptr<NewList> weak;
    {
      NewListOptions options;
      options.top = 300;  // the first layout settles for 50 ms
      auto list = makeList(200, options);
      weak = list;
      // Its touch receiver spans the viewport, 300 to 1280.
      if (when != When::Settling) {
        h.advance(50);
        swipe(900, when == When::SpringingBack ? 180 : -450, 3, when != When::Dragging);
        h.frames(2);
      }
      EXPECT_TRUE(list->isSettling() || list->isGliding() || list->isTracking());
      list->removeSelf();
    }
    const std::vector<int> before = builds;
    h.advance(1000);
    h.touch(TouchPhase::Ended, 360, 600);
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(builds, before);
  }
}

}  // namespace
}  // namespace tintara
