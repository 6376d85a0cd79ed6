// Levels and slow time: the thresholds, one level per score event, the speed
// of each level, the clock that takes the level's place, and slow time's end.
#include <gtest/gtest.h>

#include "SceneFixture.h"
#include "model/Levels.h"
#include "ingame/ScoreText.h"

namespace tintara {
namespace {

using scenetest::SceneEngine;

TEST(LevelTable, ThresholdsAndSpeeds) {
  // Entry n - 1 is the score at which level n is left. The steps grow by 100 each time: 700 from
  // level 1 to 2, 800 from 2 to 3, up to 1500 from 9 to 10.
  const long long expected[] = {500, 1200, 2000, 2900, 3900, 5000, 6200, 7500, 8900, 10400};
  for (int n = 1; n <= 10; ++n) {
    EXPECT_EQ(levels::threshold(n), expected[n - 1]) << "level " << n;
    if (n > 1) {
      // For n = 2 this is 500 * 1.4 = 700, which is 1200 - 500.
      EXPECT_DOUBLE_EQ(levels::threshold(n) - levels::threshold(n - 1), 500 * (0.2 * n + 1));
    }
  }
  EXPECT_EQ(levels::levelAfterScore(1, 499), 1);
  EXPECT_EQ(levels::levelAfterScore(1, 500), 2) << "reaching the threshold is enough";
  EXPECT_EQ(levels::levelAfterScore(1, 100000), 2) << "one level per event";
  EXPECT_DOUBLE_EQ(levels::speedFactor(1), 1.0);
  EXPECT_DOUBLE_EQ(levels::speedFactor(6), 2.0);
  EXPECT_GT(levels::threshold(1000), levels::threshold(999)) << "no overflow far up";
}

class LevelsTest : public ::testing::Test {
 protected:
  // The game resumed at the score (and level), with three reds one shot away.
  SavedGame oneShotFrom(int score, int level = 1, int slowTime = 0) {
    // The two reds lie in row 1, columns 1 and 2, so a red shot into column 3 completes the three.
    // scoreThirty depends on this layout.
    SavedGame game = e.saved({"rr"}, score);
    game.level = level;
    game.color = "r";
    game.slowTime = slowTime;
    return game;
  }
  // The shot that scores 30, and the frames until the score is made.
  void scoreThirty(IngameScene& s) {
    const int before = s.game()->score();
    e.shoot(3);
    // Steps frame by frame and stops on the one that scores, so a test's later waits count from
    // the score itself. The limit of 60 frames ends the loop if nothing scores.
    for (int i = 0; i < 60 && s.game()->score() == before; ++i) e.h.frames(1);
    ASSERT_EQ(s.game()->score(), before + 30);
  }
  SceneEngine e;
};

TEST_F(LevelsTest, ALevelReachedShowsInTheDisplayAndSpeedsTheBar) {
  auto s = e.enter("classic");
  e.resume(oneShotFrom(480));
  EXPECT_EQ(s->level, 1);
  // 480 + 30 = 510 passes threshold(1), which is 500.
  scoreThirty(*s);
  EXPECT_EQ(s->level, 2);
  EXPECT_DOUBLE_EQ(s->timerBar->getSpeed(), 1.2);
  e.h.advance(3000);
  EXPECT_EQ(s->levelNumber->getText(), "2") << "the display ends on the new level";
}

TEST_F(LevelsTest, AResumedGameCountsOnFromItsSavedLevel) {
  auto s = e.enter("classic");
  e.resume(oneShotFrom(2850, 4));
  EXPECT_EQ(s->level, 4);
  EXPECT_DOUBLE_EQ(s->timerBar->getSpeed(), 1.6);
  // 2850 + 30 = 2880 stays under 2900. Counting again from level 1 would raise the level here, as
  // 2880 is far past 500.
  scoreThirty(*s);
  EXPECT_EQ(s->level, 4) << "threshold(4) is 2900, not threshold(1)";
  // 2870 + 30 lands exactly on 2900, which is enough for level 5.
  e.resume(oneShotFrom(2870, 4));
  scoreThirty(*s);
  EXPECT_EQ(s->level, 5);
}

TEST_F(LevelsTest, ALevelUpDuringSlowTimeSwapsTheClockOutAndBackAfterTheFlip) {
  auto s = e.enter("super");
  e.resume(oneShotFrom(480, 1, 15));
  e.h.advance(600);
  ASSERT_TRUE(s->clockView->isVisible());
  EXPECT_DOUBLE_EQ(s->timerBar->getSpeedScale(), 0.25);
  EXPECT_EQ(s->timerBar->activeBar()->displayState(), "x");

  scoreThirty(*s);
  EXPECT_EQ(s->level, 2);
  EXPECT_DOUBLE_EQ(s->timerBar->getSpeed(), 1.2);
  EXPECT_DOUBLE_EQ(s->timerBar->getSpeedScale(), 0.25) << "slow time keeps its scale";
  // The banner arrives at 500 ms, the clock slides out and the level flips (600 ms).
  e.h.advance(1000);
  EXPECT_FALSE(s->clockView->isVisible());
  EXPECT_TRUE(s->levelView->isVisible());
  // 1500 ms after the score the level is back at full width, while the clock's one-second wait is
  // still running. The last checks come at 3000 ms, when the clock has returned.
  e.h.advance(500);
  EXPECT_EQ(s->levelNumber->getText(), "2");
  EXPECT_NEAR(s->levelView->xScale(), 1.0, 1e-9);
  EXPECT_FALSE(s->clockView->isVisible()) << "the clock waits a second after the flip";
  e.h.advance(1500);
  EXPECT_TRUE(s->clockView->isVisible());
  EXPECT_FALSE(s->levelView->isVisible());
  EXPECT_NEAR(s->clockView->alpha(), 1.0, 1e-9);
}

TEST_F(LevelsTest, AGameEndingInSlowTimeRetriesAtFullSpeedFromLevelOne) {
  auto s = e.enter("frozen");
  // A full first column: the first check ends the game, in slow time at level 3.
  std::vector<std::string> full;
  // The colours cycle down the column, so no three neighbours match and nothing is removed before
  // the game-over check.
  for (int r = 0; r < s->gameBoard->numRows(); ++r) full.push_back(std::string(1, "rgbo"[r % 4]));
  SavedGame game = e.saved(full, 1300);
  game.mode = "frozen";
  game.level = 3;
  game.slowTime = 15;
  s->resetGame(game);
  // Read before time advances, because the game's end sets slow time back to 0.
  EXPECT_EQ(s->slowTime, 15);
  e.h.advance(300);
  ASSERT_TRUE(s->game()->isOver());
  EXPECT_EQ(s->slowTime, 0);
  EXPECT_DOUBLE_EQ(s->timerBar->getSpeedScale(), 1.0);
  s->resetGame();
  EXPECT_EQ(s->level, 1);
  EXPECT_DOUBLE_EQ(s->timerBar->getSpeed(), 1.0);
  EXPECT_DOUBLE_EQ(s->timerBar->getSpeedScale(), 1.0);
  EXPECT_FALSE(s->clockView->isVisible());
  EXPECT_EQ(s->levelNumber->getText(), "1");
  e.h.advance(3000);
  EXPECT_EQ(s->levelNumber->getText(), "1") << "the old game's flip does not reach the new one";
  EXPECT_FALSE(s->clockView->isVisible());
}

TEST_F(LevelsTest, ASecondClockWhileOneRunsReplacesTheCountdown) {
  auto s = e.enter("super");
  e.resume(e.saved({"xxg"}));
  ASSERT_TRUE(s->gameBoard->cellAt(1, 1));
  e.tapOn(*s->gameBoard->cellAt(1, 1));
  ASSERT_TRUE(e.settle());
  EXPECT_EQ(s->slowTime, 15);
  // The extra 100 ms puts the reading just past the fifth tick: 15 - 5 = 10.
  e.h.advance(5100);
  EXPECT_EQ(s->slowTime, 10);
  ASSERT_TRUE(s->gameBoard->cellAt(1, 2));
  e.tapOn(*s->gameBoard->cellAt(1, 2));
  // Waits only just past the clock's vanishing, so the new countdown is read before its first
  // tick.
  e.h.advance(static_cast<double>(model::timing::kClockVanish) + 20);
  EXPECT_EQ(s->slowTime, 15);
  // The first countdown had 10 seconds left, so it would have run out during this wait had it not
  // been replaced.
  e.h.advance(14500);
  EXPECT_GT(s->slowTime, 0) << "the new countdown runs its full 15 seconds";
  e.h.advance(1000);
  EXPECT_EQ(s->slowTime, 0);
  EXPECT_DOUBLE_EQ(s->timerBar->getSpeedScale(), 1.0);
  e.h.advance(600);
  EXPECT_FALSE(s->clockView->isVisible());
  EXPECT_TRUE(s->levelView->isVisible());
}

TEST_F(LevelsTest, SlowTimeSlowsRowsFourTimes) {
  auto s = e.enter("super");
  e.resume(e.saved({"rgb"}));
  const double start = s->timerBar->getProgress();
  e.h.advance(4000);
  const double normalDrop = start - s->timerBar->getProgress();
  SavedGame slow = e.saved({"rgb"});
  slow.slowTime = 15;
  e.resume(slow);
  const double slowStart = s->timerBar->getProgress();
  // Four seconds fit well inside the 15 of slow time, so the slower rate holds for the whole
  // measurement. Each drop is taken from its own start, so the two games need not begin at the
  // same progress.
  e.h.advance(4000);
  EXPECT_NEAR((slowStart - s->timerBar->getProgress()) * 4, normalDrop, 0.005);
}

}  // namespace
}  // namespace tintara
