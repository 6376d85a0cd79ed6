// Drawing on demand: a frame that changes nothing is not drawn, one change
// draws one frame, and skipping idle frames changes no time the game sees.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "engine/HeadlessEngine.h"

using namespace engine;

namespace {

// Drives headless engines on a manual clock and compares counters before and after: drawings and
// steps from frameStats(), and the time nextFrameMs() gives for the next frame with work. The
// fixture draws its small stage once during set-up, so a test that starts counting later sees only
// its own changes. A Recorder runs one scripted set of timers and tweens twice, once per schedule,
// and the two logs must match. The last test is separate: it feeds renderer names to a plain
// string check.
constexpr double kFrame = 1000.0 / 60.0;

// The order of the members matters: e and d are references into h, so h must be built first, and
// the stage objects after it are released before the engine goes.
struct DrawOnDemandTest : ::testing::Test {
  HeadlessEngine h{100, 100};
  Engine& e = h.engine();
  Display& d = e.display();
  std::shared_ptr<Group> group;
  std::shared_ptr<Rect> rect;
  std::shared_ptr<Sprite> sprite;
  std::shared_ptr<Text> text;

  void SetUp() override {
    const auto dir = enginetest::scratchDir();
    // Left half red, right half blue, so the sheet's two 10x10 frames differ in every pixel.
    const auto sheetFile = enginetest::writePng(dir / "sheet.png", 20, 10, [](int x, int) {
      return x < 10 ? 0xffff0000u : 0xff0000ffu;
    });
    auto sheet = d.newImageSheet(sheetFile.string(), {{.x = 0, .y = 0, .width = 10, .height = 10},
                                                      {.x = 10, .y = 0, .width = 10, .height = 10}});
    group = d.newGroup(nullptr);
    rect = d.newRect(group.get(), 20, 20, 10, 10);
    // Two sprite frames over 2 * kFrame give one engine frame each, and one loop means that
    // playing from frame 1 changes the picture once and then stops.
    sprite = d.newSprite(group.get(), sheet, {{.name = "two", .start = 1, .count = 2, .time = 2 * kFrame, .loopCount = 1}});
    text = d.newText(group.get(), {.text = "a", .x = 50, .y = 50, .fontSize = 12});
    e.frame();  // the first frame draws everything
  }

  // Frames drawn over the next n frames.
  long drawsOver(int n) {
    // A difference of the running total, so drawings made before the call don't count. Each pass
    // moves the clock by one frame and leaves it to the engine whether to step or draw.
    const long before = e.frameStats().draws;
    for (int i = 0; i < n; ++i) h.advanceOnDemand(kFrame);
    return e.frameStats().draws - before;
  }
};

TEST_F(DrawOnDemandTest, AStillStageDrawsNothing) {
  EXPECT_FALSE(e.needsDraw());
  const long steps = e.frameStats().steps;
  EXPECT_EQ(drawsOver(10), 0);
  // Called directly, frame() steps even when idle; its false result says that nothing was drawn.
  EXPECT_FALSE(e.frame());
  // The single drawing is the one made in SetUp.
  EXPECT_EQ(e.frameStats().draws, 1);
  // Nothing waits on time: the loop may sleep until the next event.
  EXPECT_EQ(e.nextFrameMs(h.now()), std::numeric_limits<double>::infinity());
  EXPECT_GT(e.frameStats().steps, steps);
}

TEST_F(DrawOnDemandTest, EachKindOfChangeDrawsExactlyOneFrame) {
  // Drawn before the cases start, so that its removal is the only change in "child removed".
  auto extra = d.newRect(nullptr, 80, 80, 5, 5);
  e.frame();
  struct Case {
    const char* what;
    std::function<void()> change;
  };
  // The cases share one stage and build on each other. After "hidden" the rect stays invisible,
  // and its later changes are still expected to draw a frame. The 10 ms tween ends within its
  // first frame of about 16.7 ms; the delayed one waits 50 ms, three frames, then jumps because
  // its time is 0. Both fit in the ten frames watched.
  const Case cases[] = {
      {"x", [&] { rect->setX(30); }},
      {"scale", [&] { rect->setScale(2); }},
      {"rotation", [&] { rect->setRotation(45); }},
      {"alpha", [&] { rect->setAlpha(0.5); }},
      {"hidden", [&] { rect->setVisible(false); }},
      {"anchor", [&] { rect->setAnchor(0, 0); }},
      {"size", [&] { rect->setWidth(12); }},
      {"fill", [&] { rect->setFillColor(Color{0, 1, 0, 1}); }},
      {"stroke", [&] { rect->setStrokeWidth(2); }},
      {"tween property", [&] { rect->setProperty(Property::Y, 40); }},
      {"tween of one frame", [&] { e.transition().to(rect, {.time = 10, .x = 60.0}); }},
      {"tween with a delay", [&] { e.transition().to(rect, {.time = 0, .delay = 50, .x = 10.0}); }},
      {"sprite frame set", [&] { sprite->setFrame(2); }},
      {"sprite frame step", [&] {
         sprite->setFrame(1);
         // Draws the return to frame 1 before the count begins, leaving only the step to frame 2.
         e.frame();
         sprite->play();
       }},
      {"text", [&] { text->setText("b"); }},
      {"child added", [&] { d.newRect(group.get(), 5, 5, 2, 2); }},
      {"child removed", [&] { extra->removeSelf(); }},
      {"to front", [&] { rect->toFront(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The stage must be at rest first, or a drawing left over from the previous case would be
    // counted for this one.
    ASSERT_EQ(drawsOver(3), 0);
    c.change();
    // Ten frames rather than one, to catch both a late change and a second, needless drawing.
    EXPECT_EQ(drawsOver(10), 1);
  }
}

TEST_F(DrawOnDemandTest, SettingWhatIsAlreadyThereDrawsNothing) {
  rect->setPosition(rect->x(), rect->y());
  rect->setAlpha(rect->alpha());
  rect->setFillColor(rect->fillColor());
  sprite->setFrame(sprite->frame());
  text->setText("a");
  group->setVisible(true);
  EXPECT_EQ(drawsOver(3), 0);
}

TEST_F(DrawOnDemandTest, WithoutDrawOnDemandEveryFrameIsDrawn) {
  HeadlessEngine every(50, 50, EngineOptions{.drawOnDemand = false});
  every->frame();
  const long before = every->frameStats().draws;
  for (int i = 0; i < 5; ++i) every->frame();
  EXPECT_EQ(every->frameStats().draws - before, 5);
}

TEST_F(DrawOnDemandTest, TheNextFrameWithWorkIsOnTheFrameGrid) {
  const double now = h.now();
  auto call = e.timer().performWithDelay(100, [] {});
  // Due at now + 100: the first frame of the grid at or after it.
  EXPECT_NEAR(e.nextFrameMs(now), now + 6 * kFrame, 1e-6);
  // Each source of work is paused before the next is added, so every expectation depends on one
  // source alone.
  call.pause();
  EXPECT_EQ(e.nextFrameMs(now), std::numeric_limits<double>::infinity());
  auto tween = e.transition().to(rect, {.time = 500, .x = 90.0});
  EXPECT_NEAR(e.nextFrameMs(now), now + kFrame, 1e-6);
  tween.pause();
  EXPECT_EQ(e.nextFrameMs(now), std::numeric_limits<double>::infinity());
  auto sub = e.runtime().addEnterFrame([](const FrameEvent&) {});
  EXPECT_NEAR(e.nextFrameMs(now), now + kFrame, 1e-6);
}

TEST_F(DrawOnDemandTest, TweensThatStepMoveTogetherOnTheirStepsAndEndOnTime) {
  // Steps lie on multiples of 33.3 ms of the clock itself, not of each tween's own start, which
  // lets separate tweens change in the same frame.
  const double step = 2 * kFrame;
  const double start = h.now();
  double doneAt = -1;
  auto other = d.newRect(group.get(), 60, 60, 10, 10);
  e.frame();
  e.transition().to(rect, {.time = 500, .x = 90.0, .onComplete = [&] { doneAt = h.now(); }, .stepMs = step});
  e.transition().to(other, {.time = 300, .y = 0.0, .stepMs = step});
  long draws = e.frameStats().draws;
  for (int n = 1; n <= 12; ++n) {
    h.advanceOnDemand(kFrame);
    // Started, the loop sleeps until the next step, not the next frame.
    if (n == 1) {
      EXPECT_NEAR(e.nextFrameMs(h.now()), start + step, 1e-6);
    }
    // The values of the last multiple of the step.
    const double at = std::floor((h.now() + 1e-6) / step) * step - start;
    // With start at 0 and n = 3, the clock is at 50 ms and the last step at 33.3, so x is 20 + 70
    // * 33.3 / 500 = 24.67 and y is 60 - 60 * 33.3 / 300 = 53.33.
    EXPECT_NEAR(rect->x(), 20 + 70 * at / 500, 1e-9) << n;
    EXPECT_NEAR(other->y(), 60 - 60 * at / 300, 1e-9) << n;
  }
  // Both move on the same frames: one drawing every other frame.
  EXPECT_EQ(e.frameStats().draws - draws, 6);
  // The loop covered 200 ms, so both tweens were still running; 600 more takes the clock past both
  // ends.
  h.advanceOnDemand(600);
  // The end values and the completion come at the frame they would without steps.
  EXPECT_EQ(rect->x(), 90);
  EXPECT_EQ(other->y(), 0);
  // 500 ms is 30 frames. The 1e-9 keeps a rounding error in the division from making ceil() give
  // 31.
  EXPECT_NEAR(doneAt, start + std::ceil(500 / kFrame - 1e-9) * kFrame, 1e-6);
}

// The same game on both schedules: every frame stepped, or only those with work.
struct Recorder {
  // The callbacks hold this object's address, so a Recorder must stay where it was built.
  HeadlessEngine h;
  std::vector<std::string> log;
  std::shared_ptr<Rect> box;
  TimerHandle paused;
  std::vector<TimerHandle> calls;
  explicit Recorder() : h(100, 100) {
    Engine& e = h.engine();
    box = e.display().newRect(nullptr, 0, 0, 10, 10);
    // Logs the box's x along with the time, so the schedules must agree on positions as well. The
    // callbacks copy this lambda because it is local to the constructor and they run later.
    auto note = [this](const std::string& what) {
      log.push_back(what + " @" + std::to_string(h.now()) + " x=" + std::to_string(box->x()));
    };
    calls.push_back(e.timer().performWithDelay(100, [note] { note("once"); }));
    calls.push_back(e.timer().performWithDelay(
        250, [note](const TimerEvent& t) { note("repeat " + std::to_string(t.count)); }, 3));
    e.transition().to(box, {.time = 300, .delay = 400, .x = 50.0, .onComplete = [this, note, &e] {
                              note("tween done");
                              calls.push_back(e.timer().performWithDelay(333, [note] { note("after tween"); }));
                            }});
    paused = e.timer().performWithDelay(200, [note] { note("paused call"); });
    // Paused before any time passes, so it can't fire until the call at 1500 ms resumes it.
    paused.pause();
    calls.push_back(e.timer().performWithDelay(1500, [this] { paused.resume(); }));
    calls.push_back(e.timer().performWithDelay(2000, [this, note] {
      note("tap");
      h.engine().transition().to(box, {.time = 100, .x = 0.0, .onComplete = [note] { note("back"); }});
    }));
  }
};

TEST(DrawOnDemandTimes, TheManualClockSeesTheSameTimesOnBothSchedules) {
  Recorder every, onDemand;
  for (int i = 0; i < 6; ++i) {
    every.h.advance(500);
    onDemand.h.advanceOnDemand(500);
    // A touch between frames starts a tween from the time it sees.
    if (i == 4) {
      for (Recorder* r : {&every, &onDemand}) {
        // Added outside any frame, at 2500 ms on both clocks. A start time taken from the last
        // stepped frame would differ between the schedules, as one of them skips idle frames.
        r->h.engine().transition().to(r->box, {.time = 50, .y = 30.0, .onComplete = [r] {
                                                  r->log.push_back("touched @" + std::to_string(r->h.now()));
                                                }});
      }
    }
  }
  EXPECT_EQ(every.log, onDemand.log);
  EXPECT_EQ(every.h.now(), onDemand.h.now());
  EXPECT_EQ(every.box->x(), onDemand.box->x());
  EXPECT_EQ(every.box->y(), onDemand.box->y());
  // Two empty logs would also be equal; the lower bound shows that the callbacks ran.
  EXPECT_GE(every.log.size(), 9u);
  // The idle stretches were skipped.
  EXPECT_LT(onDemand.h.engine().frameStats().steps, every.h.engine().runtime().frameCount());
}

TEST(RendererChoiceTest, SoftwareRasterisersAreToldFromDevices) {
  struct Case {
    const char* name;
    bool software;
  };
  // "Mesa" or "LLVM" alone doesn't mean software, since hardware drivers name them too, and a
  // wrapped name counts by the renderer inside it.
  const Case cases[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
      {"softpipe", true},
      {"Mesa DRI swrast", true},
      {"Software Rasterizer", true},
      // WebGL's unmasked renderer strings.
      {"ANGLE (Google, Vulkan 1.3.0 (SwiftShader Device (Subzero) (0x0000C0DE)), SwiftShader driver)", true},
      {"ANGLE (Mesa, llvmpipe (LLVM 15.0.6 256 bits), OpenGL 4.5)", true},
      {"ANGLE (Intel, Mesa Intel(R) UHD Graphics 620 (KBL GT2), OpenGL 4.6)", false},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
      {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49)", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(isSoftwareRasteriser(c.name), c.software) << c.name;
}

}  // namespace
