#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "core/CoreResources.h"
#include "core/TimerBar.h"

namespace tintara {
namespace {

class TimerBarTest : public ::testing::Test, protected coretest::CoreEngine {
 protected:
  TimerBarTest() : CoreEngine(640, 960, "Linux") {
    bar = TimerBar::create();
    h->stage().root().insert(bar);
    bar->addEventListener("onTick", [this](const engine::Event&) { ++ticks; });
  }
  ~TimerBarTest() override { bar->removeSelf(); }
  // The revealed width of the coloured bar.
  double shownWidth() const { return bar->bar()->maskContentBounds()->width(); }

  std::shared_ptr<TimerBar> bar;
  int ticks = 0;
};

TEST_F(TimerBarTest, StartsStoppedAndFull) {
  EXPECT_EQ(bar->state(), TimerState::Stopped);
  EXPECT_DOUBLE_EQ(bar->getProgress(), 1);
  EXPECT_DOUBLE_EQ(bar->getSpeed(), 1);
  EXPECT_DOUBLE_EQ(bar->getSpeedScale(), 1);
  EXPECT_NEAR(shownWidth(), bar->maxWidth(), 1e-9);
  h.advance(20000);
  EXPECT_EQ(ticks, 0);
}

TEST_F(TimerBarTest, RunsOutAfter16000MsOverSpeedTimesScale) {
  struct Case {
    double speed;
    double scale;
    double progress;
    double runsOutAfter;
  };
  const Case cases[] = {
      {1, 1, 1, 16000},
      {1.2, 1, 0.5, 0.5 * 16000 / 1.2},
      {3, 1, 1, 16000 / 3.0},
      {2, 0.25, 1, 32000},
  };
  for (const auto& c : cases) {
    ticks = 0;
    bar->setSpeed(c.speed);
    bar->setSpeedScale(c.scale);
    bar->setProgress(c.progress);
    bar->start();
    h.advance(c.runsOutAfter - 40);
    EXPECT_EQ(ticks, 0) << c.speed << " x " << c.scale;
    EXPECT_NEAR(bar->getProgress(), 40 * c.speed * c.scale / 16000, 20 * c.speed * c.scale / 16000);
    h.advance(60);
    EXPECT_EQ(ticks, 1) << c.speed << " x " << c.scale;
    // Full again (less what ran since), and shown so.
    EXPECT_GT(bar->getProgress(), 1 - 40 * c.speed * c.scale / 16000) << c.speed;
    EXPECT_NEAR(shownWidth(), bar->getProgress() * bar->maxWidth(), 1e-6);
    bar->pause();
  }
}

TEST_F(TimerBarTest, PauseKeepsTheFillStopShowsItEmpty) {
  bar->start();
  h.advance(4000);
  bar->pause();
  EXPECT_EQ(bar->state(), TimerState::Stopped);
  const double kept = bar->getProgress();
  EXPECT_NEAR(kept, 0.75, 0.002);
  const double width = shownWidth();
  h.advance(30000);
  EXPECT_DOUBLE_EQ(bar->getProgress(), kept);
  EXPECT_DOUBLE_EQ(shownWidth(), width);
  EXPECT_EQ(ticks, 0);

  // Resuming counts from now: the paused time is not charged.
  bar->resume();
  EXPECT_EQ(bar->state(), TimerState::Running);
  h.advance(4000);
  EXPECT_NEAR(bar->getProgress(), 0.5, 0.002);

  bar->stop();
  EXPECT_EQ(bar->state(), TimerState::Stopped);
  EXPECT_DOUBLE_EQ(bar->getProgress(), 0);
  EXPECT_NEAR(shownWidth(), 1, 1e-9);
  h.advance(30000);
  EXPECT_EQ(ticks, 0);
  EXPECT_DOUBLE_EQ(bar->getProgress(), 0);

  bar->reset();
  EXPECT_DOUBLE_EQ(bar->getProgress(), 1);
  EXPECT_NEAR(shownWidth(), bar->maxWidth(), 1e-9);
}

TEST_F(TimerBarTest, StartAndResumeWhileRunningNeverDoubleTheRate) {
  bar->start();
  h.advance(2000);
  bar->start();
  bar->resume();
  h.advance(2000);
  EXPECT_NEAR(bar->getProgress(), 0.75, 0.002);
}

TEST_F(TimerBarTest, TickListenerMayStopTheBar) {
  // At game over the scene stops the bar from inside the tick.
  bar->addEventListener("onTick", [this](const engine::Event&) { bar->stop(); });
  bar->setSpeed(4);
  bar->start();
  h.advance(5000);
  EXPECT_EQ(ticks, 1);
  EXPECT_DOUBLE_EQ(bar->getProgress(), 0);
  EXPECT_NEAR(shownWidth(), 1, 1e-9);
}

TEST_F(TimerBarTest, ListenerMayDropTheBar) {
  bar->addEventListener("onTick", [this](const engine::Event&) { bar->removeSelf(); });
  std::weak_ptr<TimerBar> weak = bar;
  bar->setSpeed(8);
  bar->start();
  h.advance(2100);
  bar.reset();
  h.advance(5000);
  EXPECT_EQ(ticks, 1);
  EXPECT_TRUE(weak.expired());
  bar = TimerBar::create();
}

TEST_F(TimerBarTest, ColourCodesPickTheirBar) {
  const std::pair<std::string, std::string> codes[] = {
      {"r", "top_bar_red.png"},    {"g", "top_bar_green.png"},   {"b", "top_bar_blue.png"},
      {"o", "top_bar_orange.png"}, {"p", "top_bar_purple.png"}, {"x", "top_bar_grey.png"}};
  auto atlas = TextureManager::atlas("coreTest_hd");
  ASSERT_TRUE(atlas);
  for (const auto& [code, frame] : codes) {
    bar->setColor(code);
    EXPECT_EQ(bar->activeBar()->displayState(), code);
    auto sprite = std::dynamic_pointer_cast<engine::Sprite>(bar->activeBar()->getDisplayState(code));
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->currentSequence().sheetFrame(sprite->frame()), atlas->getFrameNumber(frame)) << code;
  }
  EXPECT_THROW(bar->setColor("q"), std::runtime_error);
}

}  // namespace
}  // namespace tintara
