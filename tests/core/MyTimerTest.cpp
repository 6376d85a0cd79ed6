/*
 * Runs a timer on a headless engine whose clock moves only when a test advances it, and checks the
 * events it sends and the values its calls return. The fixture builds each timer on the engine's
 * runtime and hooks up a recorder before the timer starts, so no early event is missed. Tests then
 * advance the clock and compare the recorded ticks and completion times with the expected ones,
 * allowing a small tolerance because events may land slightly late.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/MyTimer.h"
#include "engine/HeadlessEngine.h"

namespace tintara {
namespace {

// Records what a timer announces, with the manual time of each event.
struct Recorder {
  std::vector<int> ticks;
  std::vector<double> tickTimes;
  std::vector<double> completions;

  // The listeners keep this recorder and the engine by reference, so both must outlive the timer's
  // events. Watching a second timer appends to the same lists.
  void watch(MyTimer& timer, engine::HeadlessEngine& h) {
    timer.addEventListener("onTick", [this, &h](const engine::Event& e) {
      ticks.push_back(e.fields.at("remainTime").get<int>());
      tickTimes.push_back(h.now());
    });
    timer.addEventListener("onComplete", [this, &h](const engine::Event&) { completions.push_back(h.now()); });
  }
};

class MyTimerTest : public ::testing::Test {
 protected:
  // The loop count is the number of further runs after the first: 2 gives three completions.
  std::unique_ptr<MyTimer> make(double time, int loop = 0) {
    auto timer = std::make_unique<MyTimer>(MyTimerParams{"T", time, loop}, &h->runtime());
    rec.watch(*timer, h);
    return timer;
  }
  engine::HeadlessEngine h{640, 960};
  Recorder rec;
};

TEST_F(MyTimerTest, TicksReportWholeSecondsLeftRoundedUp) {
  struct Case {
    double time;
    int loop;
    double run;
    std::vector<int> ticks;
    std::vector<double> completions;  // ms after the start
  };
  // For 3500 ms, the ticks come with about 2500, 1500 and 500 ms left and report 3, 2 and 1. A
  // 1000 ms run ends just as its first tick would be due, so it reports none.
  const Case cases[] = {
      {1000, 0, 3000, {}, {1000}},
      {3500, 0, 5000, {3, 2, 1}, {3500}},
      {15000, 0, 16000, {14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1}, {15000}},
      {1000, 2, 5000, {}, {1000, 2000, 3000}},
      {2500, 1, 6000, {2, 1, 2, 1}, {2500, 5000}},
  };
  for (const auto& c : cases) {
    rec = {};
    auto timer = make(c.time, c.loop);
    EXPECT_EQ(timer->name(), "T");
    const double t0 = h.now();
    timer->start();
    EXPECT_EQ(timer->state(), TimerState::Running);
    h.advance(c.run);
    EXPECT_EQ(rec.ticks, c.ticks) << c.time << " loop " << c.loop;
    // Stops here on a mismatch, since the loop below indexes both lists by the expected size.
    ASSERT_EQ(rec.completions.size(), c.completions.size()) << c.time << " loop " << c.loop;
    for (std::size_t i = 0; i < c.completions.size(); ++i)
      EXPECT_NEAR(rec.completions[i] - t0, c.completions[i], 17) << c.time << " completion " << i;
    // Only a lower bound: the gap across a loop restart is longer, about 1500 ms for the 2500 ms
    // case.
    for (std::size_t i = 1; i < rec.tickTimes.size(); ++i)
      EXPECT_GE(rec.tickTimes[i] - rec.tickTimes[i - 1], 1000 - 1e-6) << c.time;
    // Done: still "running" but quiet.
    EXPECT_EQ(timer->state(), TimerState::Running);
    EXPECT_FALSE(timer->isListening());
    EXPECT_EQ(timer->loop(), 0);
  }
}

TEST_F(MyTimerTest, PausedTimeDoesNotCount) {
  auto timer = make(15000);
  timer->start();
  h.advance(4000);
  EXPECT_NEAR(timer->pause(), 11000, 17);
  EXPECT_EQ(timer->state(), TimerState::Paused);
  const auto beforePause = rec.ticks;
  ASSERT_GE(beforePause.size(), 3u);
  EXPECT_EQ((std::vector<int>(beforePause.begin(), beforePause.begin() + 3)), (std::vector<int>{14, 13, 12}));
  h.advance(10000);
  EXPECT_EQ(rec.ticks, beforePause);
  EXPECT_TRUE(rec.completions.empty());

  const double resumedAt = h.now();
  timer->resume();
  EXPECT_EQ(timer->state(), TimerState::Running);
  EXPECT_NEAR(timer->timerRemain(), 11000, 17);
  h.advance(990);
  EXPECT_EQ(rec.ticks, beforePause) << "the next tick comes 1000 ms after the resume";
  h.advance(12000);
  ASSERT_EQ(rec.completions.size(), 1u);
  EXPECT_NEAR(rec.completions[0] - resumedAt, 11000, 34);
  ASSERT_GT(rec.ticks.size(), beforePause.size());
  EXPECT_EQ(rec.ticks[beforePause.size()], 10);
  EXPECT_EQ(rec.ticks.back(), 1);
  // No number is skipped or repeated across the pause: 10 comes first after it, so 11 must have
  // come before it.
  for (std::size_t i = 1; i < rec.ticks.size(); ++i) EXPECT_EQ(rec.ticks[i], rec.ticks[i - 1] - 1);
}

TEST_F(MyTimerTest, CallsOutsideTheirStateDoNothing) {
  auto timer = make(3000);
  // stop and pause need a running timer; resume a paused one.
  timer->stop();
  timer->pause();
  timer->resume();
  EXPECT_EQ(timer->state(), TimerState::Stopped);

  timer->start();
  h.advance(1500);
  // A restart here would move the completion to 4500 ms, past the 3100 ms reached below.
  timer->start();  // running: not restarted
  h.advance(1600);
  EXPECT_EQ(rec.completions.size(), 1u);

  auto paused = make(3000);
  paused->start();
  h.advance(500);
  paused->pause();
  paused->start();
  paused->stop();  // a paused timer cannot be stopped
  EXPECT_EQ(paused->state(), TimerState::Paused);
  h.advance(5000);
  EXPECT_EQ(rec.completions.size(), 1u);
  paused->resume();
  // The pause at 500 ms left 2500 ms, so 2400 falls short and the next 200 passes it.
  h.advance(2400);
  EXPECT_EQ(rec.completions.size(), 1u);
  h.advance(200);
  EXPECT_EQ(rec.completions.size(), 2u);
}

TEST_F(MyTimerTest, StopReturnsTheRunAndRestartsFromTheFullTime) {
  auto timer = make(2000);
  timer->start();
  h.advance(1200);
  // Stop returns the time already run, whereas pause returns the time left.
  EXPECT_NEAR(timer->stop(), 1200, 17);
  EXPECT_EQ(timer->state(), TimerState::Stopped);
  EXPECT_DOUBLE_EQ(timer->timerRemain(), 2000);
  h.advance(3000);
  EXPECT_TRUE(rec.completions.empty());

  const double t0 = h.now();
  timer->start();
  h.advance(2500);
  ASSERT_EQ(rec.completions.size(), 1u);
  EXPECT_NEAR(rec.completions[0] - t0, 2000, 17);

  // Completed: start alone does nothing, stop then start runs it afresh.
  timer->start();
  h.advance(3000);
  EXPECT_EQ(rec.completions.size(), 1u);
  timer->stop();
  const double t1 = h.now();
  timer->start();
  h.advance(2500);
  ASSERT_EQ(rec.completions.size(), 2u);
  EXPECT_NEAR(rec.completions[1] - t1, 2000, 17);
}

TEST_F(MyTimerTest, PauseAfterCompletionDoesNotCompleteAgain) {
  auto timer = make(1000);
  timer->start();
  h.advance(1500);
  ASSERT_EQ(rec.completions.size(), 1u);
  // A completed timer still counts as running, so its state does not rule out this pause; the
  // resume must not announce the finished run again.
  timer->pause();
  h.advance(500);
  timer->resume();
  h.advance(3000);
  EXPECT_EQ(rec.completions.size(), 1u);
  EXPECT_EQ(timer->state(), TimerState::Running);
  timer->stop();
  timer->start();
  h.advance(1100);
  EXPECT_EQ(rec.completions.size(), 2u);
}

// The listener destroys the timer in the middle of its own event, so the timer must not touch its
// members after that call. Left alive, it would run four times and call the listener repeatedly.
TEST_F(MyTimerTest, ListenerMayDropTheTimer) {
  for (const char* event : {"onTick", "onComplete"}) {
    auto timer = std::make_unique<MyTimer>(MyTimerParams{"T", 2500, 3}, &h->runtime());
    int calls = 0;
    timer->addEventListener(event, [&](const engine::Event&) {
      ++calls;
      timer.reset();
    });
    timer->start();
    h.advance(10000);
    EXPECT_EQ(calls, 1) << event;
    EXPECT_FALSE(timer) << event;
  }
}

}  // namespace
}  // namespace tintara
