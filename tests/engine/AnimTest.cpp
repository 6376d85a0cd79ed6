// Tweens and delayed calls on the manual clock.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/HeadlessEngine.h"
#include "engine/anim/Owned.h"

using namespace engine;

namespace {

// Each test gets its own engine, whose clock moves only through advance() or frames(), so nothing
// waits in real time. A frame lasts 1000/60 ms: 50 ms is exactly 3 frames and 100 ms exactly 6, so
// durations built from these end on a frame boundary.
struct AnimTest : ::testing::Test {
  HeadlessEngine h{720, 1280};
  Engine& e = h.engine();
  std::shared_ptr<Rect> rect = e.display().newRect(nullptr, 0, 0, 10, 10);
};

TEST_F(AnimTest, MoveEndsExactlyAfterItsTime) {
  int completed = 0;
  e.transition().to(rect, {.time = 150, .x = 300.0, .y = -20.0, .onComplete = [&] { ++completed; }});
  h.advance(100);
  EXPECT_NEAR(rect->x(), 200, 1e-6);  // linear: two thirds of the way
  EXPECT_EQ(completed, 0);
  h.advance(50);
  EXPECT_EQ(completed, 1);
  EXPECT_DOUBLE_EQ(rect->x(), 300);
  EXPECT_DOUBLE_EQ(rect->y(), -20);
  h.advance(500);
  EXPECT_EQ(completed, 1);
}

TEST_F(AnimTest, EasingsEndOnTheirTargetAndShapeTheWay) {
  struct Case {
    const char* name;
    // The values follow the usual easing formulas: inExpo gives 2^(10 * (0.5 - 1)) = 2^-5 =
    // 0.03125, and outExpo mirrors it with 1 - 0.03125. The back easings leave the range 0 to 1,
    // so progress clamped to it would fail here.
    double atHalf;  // eased progress at t = 0.5
  };
  const Case cases[] = {{"linear", 0.5},   {"inQuad", 0.25},    {"outQuad", 0.75},    {"inOutQuad", 0.5},
                        {"inExpo", 0.03125}, {"outExpo", 0.96875}, {"inOutExpo", 0.5}, {"outBack", 1.0876975},
                        {"inBack", -0.0876975}, {"outBounce", 0.765625}, {"outElastic", 1.015625}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Easing f = easing::byName(c.name);
    EXPECT_NEAR(f(0), 0, 1e-9);
    EXPECT_NEAR(f(1), 1, 1e-9);
    EXPECT_NEAR(f(0.5), c.atHalf, 1e-4);
    // A fresh target per case keeps earlier tweens out of the result. Nine of the 18 frames bring
    // t to 0.5; with outBack x is then about 108.77, past the target, before it settles at 100.
    auto r = e.display().newRect(nullptr, 0, 0, 10, 10);
    e.transition().to(r, {.time = 300, .transition = f, .x = 100.0, .alpha = 0.25});
    h.advance(150);
    EXPECT_NEAR(r->x(), 100 * c.atHalf, 1e-3);
    h.advance(150);
    EXPECT_DOUBLE_EQ(r->x(), 100);
    EXPECT_DOUBLE_EQ(r->alpha(), 0.25);
  }
  EXPECT_THROW(easing::byName("outExpoo"), std::invalid_argument);
}

TEST_F(AnimTest, DelayHoldsTheStartAndReadsStartValuesLate) {
  bool done = false;
  e.transition().to(rect, {.time = 100, .delay = 200, .x = 100.0, .onComplete = [&] { done = true; }});
  h.advance(150);
  rect->setX(50);  // moved during the delay: the tween starts from here
  h.advance(50);
  EXPECT_DOUBLE_EQ(rect->x(), 50);
  // The start value 50 was read when the delay ran out at 200 ms, so halfway is 50 + (100 - 50) /
  // 2 = 75. Read at the call to to(), it would have been 0 and x would be 50 here.
  h.advance(50);
  EXPECT_NEAR(rect->x(), 75, 1e-6);
  EXPECT_FALSE(done);
  h.advance(50);
  EXPECT_TRUE(done);
  EXPECT_DOUBLE_EQ(rect->x(), 100);
}

TEST_F(AnimTest, FromSetsAtOnceAndReturnsToTheCurrentValues) {
  rect->setPosition(40, 60);
  rect->setAlpha(1);
  // from() swaps the ends: the tween starts at the values given and ends at those the object has
  // now, y 60 and alpha 1. They apply before any frame runs, so no frame shows the old state
  // first. x is not named and must stay 40.
  e.transition().from(rect, {.time = 200, .y = 0.0, .alpha = 0.0});
  EXPECT_DOUBLE_EQ(rect->y(), 0);
  EXPECT_DOUBLE_EQ(rect->alpha(), 0);
  h.advance(100);
  EXPECT_NEAR(rect->y(), 30, 1e-6);
  h.advance(100);
  EXPECT_DOUBLE_EQ(rect->y(), 60);
  EXPECT_DOUBLE_EQ(rect->alpha(), 1);
  EXPECT_DOUBLE_EQ(rect->x(), 40);
}

TEST_F(AnimTest, DeltaAndSizeProperties) {
  rect->setRotation(10);
  // With delta set, each value is added to the current one: rotation 10 + 90, xScale 1 + 1, width
  // 10 + 30, height 10 + 50. As absolute targets they would end at 90, 1, 30 and 50.
  e.transition().to(rect, {.time = 100, .delta = true, .xScale = 1.0, .rotation = 90.0, .width = 30.0, .height = 50.0});
  h.advance(100);
  EXPECT_DOUBLE_EQ(rect->rotation(), 100);
  EXPECT_DOUBLE_EQ(rect->xScale(), 2);
  EXPECT_DOUBLE_EQ(rect->width(), 40);
  EXPECT_DOUBLE_EQ(rect->height(), 60);
}

TEST_F(AnimTest, CancelledOrDestroyedNeverCompletes) {
  int completed = 0;
  auto count = [&] { ++completed; };
  // Four tweens share one counter. The first is cancelled through its handle, the second loses its
  // target, the third is cancelled by target, and the fourth runs on, so it alone may count.
  auto a = e.transition().to(rect, {.time = 100, .x = 100.0, .onComplete = count});
  auto other = e.display().newRect(nullptr, 0, 0, 10, 10);
  e.transition().to(other, {.time = 100, .x = 100.0, .onComplete = count});
  auto third = e.display().newRect(nullptr, 0, 0, 10, 10);
  e.transition().to(third, {.time = 100, .delay = 50, .y = 100.0, .onComplete = count});
  auto fourth = e.display().newRect(nullptr, 0, 0, 10, 10);
  e.transition().to(fourth, {.time = 100, .y = 100.0, .onComplete = count});
  h.advance(50);
  a.cancel();
  other->removeSelf();
  e.transition().cancelAll(*third);
  const double stoppedAt = rect->x();
  fourth.reset();  // the tween does not keep its target alive...
  fourth = nullptr;
  h.advance(200);
  EXPECT_EQ(completed, 1);  // ...but the stage still holds it, so it completes
  EXPECT_DOUBLE_EQ(rect->x(), stoppedAt);
  EXPECT_FALSE(a.active());
  // Tweening an object already removed does nothing.
  bool late = false;
  e.transition().to(other, {.time = 10, .x = 5.0, .onComplete = [&] { late = true; }});
  h.advance(50);
  EXPECT_FALSE(late);
}

TEST_F(AnimTest, TargetDroppedEverywhereEndsQuietly) {
  bool done = false;
  {
    auto loose = e.display().newRect(nullptr, 0, 0, 1, 1);
    e.transition().to(loose, {.time = 100, .x = 10.0, .onComplete = [&] { done = true; }});
    // Removed from the stage here and released by the test at the closing brace. The tween has to
    // leave the active list as well, not merely stay silent, or such tweens would pile up.
    loose->removeSelf();
  }
  h.advance(200);
  EXPECT_FALSE(done);
  EXPECT_EQ(e.transition().activeCount(), 0u);
}

TEST_F(AnimTest, CallbacksReceiveTheirTargetAndNeverOutliveIt) {
  std::vector<const DisplayObject*> seen;
  auto record = [&](DisplayObject& target) { seen.push_back(&target); };
  e.transition().to(rect, {.time = 50, .x = 5.0, .onComplete = record, .onStart = record});
  h.advance(100);
  EXPECT_EQ(seen, (std::vector<const DisplayObject*>{rect.get(), rect.get()}));
  // A completion whose target has gone (removed, or freed off stage) never runs.
  seen.clear();
  auto removed = e.display().newRect(nullptr, 0, 0, 1, 1);
  e.transition().to(removed, {.time = 50, .x = 5.0, .onComplete = record});
  {
    // Once off the root, the object is held only by this scope and is freed at the closing brace
    // while its tween is still pending. The tween must notice that without reading the dead
    // object.
    auto loose = e.display().newRect(nullptr, 0, 0, 1, 1);
    (void)e.stage().root().release(*loose);
    e.transition().to(loose, {.time = 50, .x = 5.0, .onComplete = record});
  }
  h.advance(20);
  removed->removeSelf();
  h.advance(100);
  EXPECT_TRUE(seen.empty());
  // Empty callables stay empty.
  TweenParams p{.onComplete = std::function<void()>{}, .onStart = nullptr};
  EXPECT_FALSE(p.onComplete);
  EXPECT_FALSE(p.onStart);
}

TEST_F(AnimTest, CompletionMayChainAndCancelOthers) {
  std::vector<std::string> order;
  // Declared outside the callback that assigns it. The second tween starts inside the completion
  // of the first, at 100 ms, and must end exactly at 200, so chaining loses no frame.
  TweenHandle second;
  e.transition().to(rect, {.time = 100, .xScale = 1.2, .onComplete = [&] {
                             order.push_back("grown");
                             second = e.transition().to(rect, {.time = 100, .xScale = 1.0, .onComplete = [&] { order.push_back("back"); }});
                           }});
  h.advance(100);
  EXPECT_EQ(order, std::vector<std::string>{"grown"});
  h.advance(100);
  EXPECT_EQ(order, (std::vector<std::string>{"grown", "back"}));
  EXPECT_DOUBLE_EQ(rect->xScale(), 1.0);
}

TEST_F(AnimTest, PauseKeepsTheRemainingTime) {
  auto t = e.transition().to(rect, {.time = 100, .x = 100.0});
  h.advance(50);
  t.pause();
  h.advance(500);
  EXPECT_NEAR(rect->x(), 50, 1e-6);
  t.resume();
  h.advance(50);
  EXPECT_DOUBLE_EQ(rect->x(), 100);
}

TEST_F(AnimTest, DelayedCallsAndIterations) {
  std::vector<int> counts;
  std::vector<double> times;
  e.timer().performWithDelay(
      100, [&](const TimerEvent& ev) { counts.push_back(ev.count); times.push_back(ev.timeMs); }, 3);
  // 99 ms makes only five whole frames (83.3 ms); 1 ms more completes the sixth, at 100 ms, and
  // the call runs there. Counts start at 1, and after the third the remaining time brings no more
  // calls.
  h.advance(99);
  EXPECT_TRUE(counts.empty());
  h.advance(1);
  EXPECT_EQ(counts, std::vector<int>{1});
  h.advance(1000);
  EXPECT_EQ(counts, (std::vector<int>{1, 2, 3}));
  EXPECT_NEAR(times[2], 300, 1e-6);
}

TEST_F(AnimTest, ForeverUntilCancelledFromInside) {
  int calls = 0;
  TimerHandle handle;
  // An iteration count of 0 repeats without end, as does -1 further down. The lambda captures
  // handle by reference because it is assigned only after performWithDelay() returns. Cancelling
  // inside the fourth call must prevent a fifth, though 1000 ms has room for 20.
  handle = e.timer().performWithDelay(
      50, [&](const TimerEvent& ev) {
        ++calls;
        if (ev.count == 4) handle.cancel();
      },
      0);
  h.advance(1000);
  EXPECT_EQ(calls, 4);
  EXPECT_FALSE(handle.active());
  int forever = 0;
  auto f = e.timer().performWithDelay(100, [&] { ++forever; }, -1);
  h.advance(1000);
  EXPECT_EQ(forever, 10);
  f.cancel();
  h.advance(1000);
  EXPECT_EQ(forever, 10);
}

TEST_F(AnimTest, CancelledDelayedCallNeverRuns) {
  bool ran = false;
  auto t = e.timer().performWithDelay(100, [&] { ran = true; });
  h.advance(50);
  e.timer().cancel(t);
  h.advance(100);
  EXPECT_FALSE(ran);
  // A call may cancel another that is due in the same frame.
  bool second = false;
  TimerHandle later;
  // Both calls fall due in the next frame, 16.7 ms on. The first one cancels the second, so a call
  // already found due still has to be checked for cancellation just before it runs.
  e.timer().performWithDelay(10, [&] { later.cancel(); });
  later = e.timer().performWithDelay(10, [&] { second = true; });
  h.advance(20);
  EXPECT_FALSE(second);
}

// An owned call dereferences its owner through a raw pointer: were it to run
// after the owner was freed, the sanitizers would stop the test.
TEST_F(AnimTest, OwnedDelayedCallNeverRunsAfterItsOwnerGoes) {
  struct Case {
    const char* name;
    bool onStage;
    void (*end)(std::shared_ptr<Group>& parent, std::shared_ptr<Rect>& owner);
  };
  const Case cases[] = {
      {"owner removed", true, [](auto&, auto& owner) { owner->removeSelf(); }},
      {"ancestor removed", true, [](auto& parent, auto&) { parent->removeSelf(); }},
      {"owner removed and freed", true, [](auto&, auto& owner) { owner->removeSelf(), owner.reset(); }},
      {"ancestor freed with it", false, [](auto& parent, auto& owner) { owner.reset(), parent.reset(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto parent = e.display().newGroup();
    // Off the stage, nothing but the test holds the group, so resetting both pointers frees parent
    // and owner together without any removeSelf().
    if (!c.onStage) (void)e.stage().root().release(*parent);
    auto owner = e.display().newRect(parent.get(), 0, 0, 10, 10);
    Rect* raw = owner.get();
    int ran = 0;
    auto once = e.timer().performWithDelay(*owner, 100, [&ran, raw] { raw->translate(1, 0), ++ran; });
    auto every = e.timer().performWithDelay(owner, 30, [&ran, raw](const TimerEvent&) { raw->translate(0, 1), ++ran; }, 0);
    // Frames fall at 16.7, 33.3 and 50 ms: the 30 ms call has run once, at 33.3, and is not yet
    // due again, while the 100 ms call is still waiting.
    h.advance(50);
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(e.timer().activeCount(), 2u);
    c.end(parent, owner);
    EXPECT_FALSE(once.active());
    EXPECT_FALSE(every.active());
    EXPECT_EQ(e.timer().activeCount(), 0u);
    once.resume();
    h.advance(500);
    EXPECT_EQ(ran, 1);
  }
  // An owner already removed gets a call that never runs.
  auto gone = e.display().newRect(nullptr, 0, 0, 1, 1);
  gone->removeSelf();
  bool late = false;
  EXPECT_FALSE(e.timer().performWithDelay(*gone, 0, [&] { late = true; }).active());
  h.advance(20);
  EXPECT_FALSE(late);
  // An object no shared_ptr holds cannot own a call.
  EXPECT_THROW(e.timer().performWithDelay(std::shared_ptr<DisplayObject>(), 0, [] {}), std::bad_weak_ptr);
}

TEST_F(AnimTest, OwnedDelayedCallKeepsItsOwnerAliveWhileItRuns) {
  auto owner = e.display().newRect(nullptr, 0, 0, 10, 10);
  Rect* raw = owner.get();
  std::vector<int> counts;
  // The engine has to hold a reference to the owner for the length of the call, or setX() in the
  // third one would write to freed memory. The series is endless, so only the removal stops it
  // after three.
  e.timer().performWithDelay(*owner, 10, [&](const TimerEvent& ev) {
    counts.push_back(ev.count);
    if (ev.count < 3) return;
    // Drops the last reference, then still touches the owner.
    raw->removeSelf();
    owner.reset();
    raw->setX(5);
  }, 0);
  h.advance(100);
  EXPECT_EQ(counts, (std::vector<int>{1, 2, 3}));  // removed inside its own call: no fourth
  EXPECT_EQ(e.timer().activeCount(), 0u);
}

// A callback handed to a service or another object: it acts on its owner only
// while the owner is there.
TEST_F(AnimTest, OwnedCallbackRunsOnlyWhileItsOwnerIsThere) {
  auto parent = e.display().newGroup();
  auto owner = e.display().newRect(parent.get(), 0, 0, 10, 10);
  std::function<void(double)> answer = owned(*owner, [](Rect& r, double x) { r.setX(x); });
  answer(5);
  EXPECT_DOUBLE_EQ(owner->x(), 5);
  // Removal is enough, even without freeing: the test still holds owner, yet the call with 7 must
  // leave x at 5. Removing the parent counts for its descendants too.
  parent->removeSelf();
  answer(7);
  EXPECT_DOUBLE_EQ(owner->x(), 5);
  owner.reset();
  parent.reset();
  answer(9);  // freed: nothing to touch
  // As a tween completion acting on an object other than the target.
  auto panel = e.display().newGroup();
  auto content = e.display().newRect(panel.get(), 0, 0, 10, 10);
  int completed = 0;
  e.transition().to(content, {.time = 10, .x = 5.0, .onComplete = owned(*panel, [&](Group&) { ++completed; })});
  h.advance(20);
  EXPECT_EQ(completed, 1);
}

TEST_F(AnimTest, PausedDelayedCallKeepsItsRemainingTime) {
  bool ran = false;
  auto t = e.timer().performWithDelay(100, [&] { ran = true; });
  h.advance(50);
  t.pause();
  h.advance(1000);
  EXPECT_FALSE(ran);
  t.resume();
  // 50 ms were left at the pause. 34 ms makes two frames (33.3 ms), which is too few; with the 0.7
  // ms carried over, 17 ms makes the third and the 50 ms are reached.
  h.advance(34);
  EXPECT_FALSE(ran);
  h.advance(17);
  EXPECT_TRUE(ran);
}

TEST_F(AnimTest, FrameOrderIsTimersTweensThenEnterFrame) {
  std::vector<std::string> order;
  e.timer().performWithDelay(0, [&] { order.push_back("timer"); });
  e.transition().to(rect, {.time = 0, .x = 1.0, .onComplete = [&] { order.push_back("tween"); }});
  auto sub = e.runtime().addEnterFrame([&](const FrameEvent& f) {
    order.push_back("frame");
    EXPECT_NEAR(f.timeMs, 1000.0 / 60, 1e-6);
  });
  h.frames(1);
  EXPECT_EQ(order, (std::vector<std::string>{"timer", "tween", "frame"}));
}

TEST_F(AnimTest, EnterFrameListenersStopWithTheirSubscription) {
  int a = 0, b = 0;
  Subscription subB;
  // The listener of subB comes later in the same walk and is removed just before its turn; b
  // staying 0 shows that the walk skips it in that very frame.
  auto subA = e.runtime().addEnterFrame([&](const FrameEvent&) {
    ++a;
    subB.reset();  // a listener removing another during the walk
  });
  subB = e.runtime().addEnterFrame([&](const FrameEvent&) { ++b; });
  h.frames(3);
  EXPECT_EQ(a, 3);
  EXPECT_EQ(b, 0);
  {
    auto scoped = e.runtime().addEnterFrame([&](const FrameEvent&) { ++b; });
    h.frames(2);
  }
  h.frames(2);
  EXPECT_EQ(b, 2);
  // Added during a dispatch: called from the next frame on.
  int added = 0;
  Subscription late;
  auto adder = e.runtime().addEnterFrame([&](const FrameEvent&) {
    if (!late.active()) late = e.runtime().addEnterFrame([&](const FrameEvent&) { ++added; });
  });
  h.frames(1);
  EXPECT_EQ(added, 0);
  h.frames(1);
  EXPECT_EQ(added, 1);
}

TEST_F(AnimTest, AdvanceKeepsPartialFrames) {
  int frames = 0;
  auto sub = e.runtime().addEnterFrame([&](const FrameEvent&) { ++frames; });
  // Each step is shorter than a frame, so the remainder has to be carried over: 100 ms then gives
  // 6 frames, where dropping it would give none. After 1000 ms more, 1100 / 16.67 makes 66.
  for (int i = 0; i < 10; ++i) h.advance(10);
  EXPECT_EQ(frames, 6);  // 100 ms
  h.advance(1000);
  EXPECT_EQ(frames, 66);
  EXPECT_NEAR(h.now(), 1100, 1e-6);
}

}  // namespace
