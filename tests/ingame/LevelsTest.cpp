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
  const long long expected[] = {500, 1200, 2000, 2900, 3900, 5000, 6200, 7500, 8900, 10400};
  for (int n = 1; n <= 10; ++n) {
    EXPECT_EQ(levels::threshold(n), expected[n - 1]) << "level " << n;
    if (n > 1) {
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
  void scoreEvent(IngameScene& s, int total) {
    engine::Event ev;
    ev.name = "onScore";
    ev.fields = {{"normal", 0}, {"bonus", 0}, {"combo", 0}, {"total", total}, {"x", 100}, {"y", 400}};
    s.gameBoard->dispatchEvent(ev);
  }
  SceneEngine e;
};

TEST_F(LevelsTest, AJumpPastSeveralThresholdsGainsOneLevelPerEvent) {
  auto s = e.enter("classic");
  std::vector<int> seen;
  for (int total : {400, 2100, 2110, 2120, 2890, 2900}) {
    scoreEvent(*s, total);
    seen.push_back(s->level);
  }
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 4, 5}));
  EXPECT_DOUBLE_EQ(s->timerBar->getSpeed(), 1.8);
  e.h.advance(3000);
  EXPECT_EQ(s->levelNumber->getText(), "5") << "the display ends on the last level";
}

TEST_F(LevelsTest, AResumedGameCountsOnFromItsSavedLevel) {
  SavedGame game;
  game.mode = "classic";
  game.level = 4;
  game.score = 2500;
  game.boardData = scenetest::drawnBoard({"rgbo"}, 7);
  e.writeSave(game);
  auto s = e.enter("classic");
  EXPECT_EQ(s->level, 4);
  EXPECT_DOUBLE_EQ(s->timerBar->getSpeed(), 1.6);
  scoreEvent(*s, 2800);
  EXPECT_EQ(s->level, 4) << "threshold(4) is 2900, not threshold(1)";
  scoreEvent(*s, 2900);
  EXPECT_EQ(s->level, 5);
}

TEST_F(LevelsTest, ALevelUpDuringSlowTimeSwapsTheClockOutAndBackAfterTheFlip) {
  auto s = e.enter("super");
  s->onSlow();
  e.h.advance(600);
  ASSERT_TRUE(s->clockView->isVisible());
  EXPECT_DOUBLE_EQ(s->timerBar->getSpeedScale(), 0.25);
  EXPECT_EQ(s->timerBar->activeBar()->displayState(), "x");

  scoreEvent(*s, 500);
  EXPECT_EQ(s->level, 2);
  EXPECT_DOUBLE_EQ(s->timerBar->getSpeed(), 1.2);
  EXPECT_DOUBLE_EQ(s->timerBar->getSpeedScale(), 0.25) << "slow time keeps its scale";
  // The banner arrives at 500 ms, the clock slides out and the level flips (600 ms).
  e.h.advance(1000);
  EXPECT_FALSE(s->clockView->isVisible());
  EXPECT_TRUE(s->levelView->isVisible());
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
  s->onSlow();
  scoreEvent(*s, 1300);
  e.h.advance(300);
  s->gameBoard->gameOver();
  EXPECT_EQ(s->slowTime, 0);
  EXPECT_FALSE(s->slowTimer);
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
  s->onSlow();
  e.h.advance(5100);
  EXPECT_EQ(s->slowTime, 10);
  s->onSlow();
  EXPECT_EQ(s->slowTime, 15);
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
  const double start = s->timerBar->getProgress();
  e.h.advance(4000);
  const double normalDrop = start - s->timerBar->getProgress();
  s->onSlow();
  const double slowStart = s->timerBar->getProgress();
  e.h.advance(4000);
  EXPECT_NEAR((slowStart - s->timerBar->getProgress()) * 4, normalDrop, 0.005);
}

}  // namespace
}  // namespace tintara
