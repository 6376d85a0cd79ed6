/*
 * Puts a TimerBar on a headless stage, drives it through its public calls and checks its state,
 * progress, mask width, pulse and colour. Each test gets a new bar from the fixture, changes it,
 * then reads the values back at once. Where a value must hold still or breathe, the test advances
 * the engine's clock by hand and reads it again.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "core/CoreResources.h"
#include "core/TimerBar.h"
#include "ui/PlayerSettings.h"

namespace tintara {
namespace {

class TimerBarTest : public ::testing::Test, protected coretest::CoreEngine {
 protected:
  TimerBarTest() : CoreEngine(640, 960, "Linux") {
    bar = TimerBar::create();
    h->stage().root().insert(bar);
  }
  ~TimerBarTest() override {
    // The CoreEngine base is still alive in this body, so the bar leaves the stage before the
    // engine goes.
    bar->removeSelf();
    // The setting is static and outlives the fixture. The pulse test ends with it on, so without
    // this reset it would carry over into later tests.
    PlayerSettings::setReducedMotion(false);
  }
  // The revealed width of the coloured bar.
  double shownWidth() const { return bar->bar()->maskContentBounds()->width(); }

  std::shared_ptr<TimerBar> bar;
};

TEST_F(TimerBarTest, StartsStoppedAndFull) {
  EXPECT_EQ(bar->state(), TimerState::Stopped);
  EXPECT_DOUBLE_EQ(bar->getProgress(), 1);
  EXPECT_DOUBLE_EQ(bar->getSpeed(), 1);
  EXPECT_DOUBLE_EQ(bar->getSpeedScale(), 1);
  EXPECT_NEAR(shownWidth(), bar->maxWidth(), 1e-9);
}

TEST_F(TimerBarTest, FollowsTheRowTimerAndNeverMovesByItself) {
  struct Case {
    double progress;
    bool running;
    TimerState state;
  };
  const Case cases[] = {
      {0.75, true, TimerState::Running},
      {0.3, false, TimerState::Stopped},
      {0.0, true, TimerState::Running},
      {1.0, true, TimerState::Running},
  };
  for (const auto& c : cases) {
    bar->follow(c.progress, c.running);
    EXPECT_EQ(bar->state(), c.state) << c.progress;
    EXPECT_DOUBLE_EQ(bar->getProgress(), c.progress);
    const double width = shownWidth();
    // At progress 0 the mask is expected to be about 1 wide, not 0. The tolerance of 1 leaves room
    // for rounding to whole units.
    EXPECT_NEAR(width, std::max(1.0, c.progress * bar->maxWidth()), 1.0) << c.progress;
    // Running or not, the fill changes only when the game says so.
    h.advance(20000);
    EXPECT_DOUBLE_EQ(bar->getProgress(), c.progress);
    EXPECT_DOUBLE_EQ(shownWidth(), width);
  }
}

TEST_F(TimerBarTest, PauseKeepsTheFillStopShowsItEmpty) {
  bar->follow(0.75, true);
  const double width = shownWidth();
  bar->pause();
  EXPECT_EQ(bar->state(), TimerState::Stopped);
  EXPECT_DOUBLE_EQ(bar->getProgress(), 0.75);
  EXPECT_DOUBLE_EQ(shownWidth(), width);

  bar->follow(0.5, true);
  bar->stop();
  EXPECT_EQ(bar->state(), TimerState::Stopped);
  EXPECT_DOUBLE_EQ(bar->getProgress(), 0);
  EXPECT_NEAR(shownWidth(), 1, 1e-9);
}

TEST_F(TimerBarTest, ThePulseBreathesUnlessMotionIsReduced) {
  for (const bool reduced : {false, true}) {
    PlayerSettings::setReducedMotion(reduced);
    bar->setPulse(true);
    EXPECT_EQ(bar->isPulsing(), !reduced);
    h.advance(350);  // half a breath: the deepest dip
    if (reduced) EXPECT_DOUBLE_EQ(bar->activeBar()->alpha(), 1) << "still under reduced motion";
    else EXPECT_NEAR(bar->activeBar()->alpha(), 0.55, 0.05);
    // Switching off must restore full alpha at once, from whatever dip the pulse had reached,
    // before another frame runs.
    bar->setPulse(false);
    EXPECT_FALSE(bar->isPulsing());
    EXPECT_DOUBLE_EQ(bar->activeBar()->alpha(), 1);
    h.advance(350);
    EXPECT_DOUBLE_EQ(bar->activeBar()->alpha(), 1) << "off stays off";
  }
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
    // The state name alone would not show that the right picture is used, so the sprite's sheet
    // frame is compared with the atlas frame of that name.
    auto sprite = std::dynamic_pointer_cast<engine::Sprite>(bar->activeBar()->getDisplayState(code));
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->currentSequence().sheetFrame(sprite->frame()), atlas->getFrameNumber(frame)) << code;
  }
  EXPECT_THROW(bar->setColor("q"), std::runtime_error);
}

}  // namespace
}  // namespace tintara
