// What happens when things overlap: new rows arriving during a removal pass,
// cells pushed out of a full column, records without a display object, and a
// board that has ended.
#include <gtest/gtest.h>

#include "core/BoardFixture.h"

namespace tintara {
namespace {

using coretest::BoardFixture;
using coretest::BoardSetup;

int cellObjects(const BoardFixture& f) {
  int n = 0;
  for (std::size_t i = 0; i < f.board->numChildren(); ++i) {
    auto cell = std::dynamic_pointer_cast<ColorCell>(f.board->child(i));
    n += cell && !cell->isDestroyed();
  }
  return n;
}

int records(const BoardFixture& f) {
  int n = 0;
  f.board->colorBoard.visitCells([&](const CellPtr&) { ++n; });
  return n;
}

bool anyLocked(const BoardFixture& f) {
  bool locked = false;
  f.board->colorBoard.visitCells([&](const CellPtr& c) { locked = locked || c->locked; });
  return locked;
}

TEST(BoardConcurrency, ARowDuringAPassScoresEveryGroupOnceAndLeavesNothingBehind) {
  // Row 2 goes, the green of row 3 rises into a second group: a cascade the
  // row may hit in its removal, its compaction or its second removal.
  for (double delay : {0.0, 60.0, 160.0, 240.0, 330.0, 420.0, 560.0, 700.0}) {
    BoardFixture f;
    ASSERT_TRUE(f.setGrid({"ggp", "rr.", "og."}));
    f.shootColor("r", 3);
    f.h.advance(delay);
    f.board->createRandomCells();
    ASSERT_TRUE(f.settle()) << delay;
    const auto scores = f.eventsNamed("onScore");
    ASSERT_EQ(scores.size(), 2u) << delay;
    EXPECT_EQ(scores[0]["normal"], 30) << delay;
    EXPECT_EQ(scores[1]["normal"], 30) << delay;
    EXPECT_EQ(scores[1]["total"], f.board->score) << delay;
    EXPECT_EQ(f.picture()[1], "o.p....") << delay;
    EXPECT_EQ(f.gridFault(true), "") << delay;
    EXPECT_EQ(cellObjects(f), records(f)) << delay;
    EXPECT_FALSE(anyLocked(f)) << delay;
  }
}

TEST(BoardConcurrency, ARowDuringABonusFormingOrABonusEffectLetsItFinish) {
  // The scene holds its rows then; the board stays sound if one comes anyway.
  for (double delay : {160.0, 300.0, 420.0}) {
    BoardFixture f(BoardSetup{"super", 7, 10, 1});
    ASSERT_TRUE(f.setGrid({"ggrg", "bbrb", "rr.r"}));
    f.shootColor("r", 3);
    f.h.advance(delay);
    f.board->createRandomCells();
    ASSERT_TRUE(f.settle()) << delay;
    EXPECT_EQ(f.scores(), (std::vector<coretest::Scored>{{90, 0, 0, 90}})) << delay;
    ASSERT_EQ(f.countEvents("getBonus"), 1) << delay;
    const CellPtr bonus = f.at(2, 3);  // one row down from where it formed
    ASSERT_TRUE(bonus && bonus->bonus) << delay;
    EXPECT_EQ(*bonus->bonus, 6);
    EXPECT_TRUE(ColorCell::of(*bonus)->isTouchable());
    EXPECT_EQ(f.gridFault(true), "") << delay;
    EXPECT_EQ(cellObjects(f), records(f)) << delay;
    EXPECT_FALSE(anyLocked(f)) << delay;
  }
  for (double delay : {40.0, 400.0, 700.0}) {
    BoardFixture f(BoardSetup{"super", 7, 10, 1});
    ASSERT_TRUE(f.setGrid({"gbgpgbg", "bgbRbgb", "...o...", "...p..."}));
    f.tapCell(2, 4);
    f.h.advance(delay);
    f.board->createRandomCells();
    ASSERT_TRUE(f.settle()) << delay;
    ASSERT_EQ(f.countEvents("onScore"), 1) << delay;
    EXPECT_EQ(f.eventsNamed("onScore")[0]["bonus"], 170);
    EXPECT_EQ(f.picture()[1], "gbg.gbg") << delay;
    EXPECT_EQ(f.gridFault(true), "") << delay;
    EXPECT_EQ(cellObjects(f), records(f)) << delay;
    EXPECT_FALSE(anyLocked(f)) << delay;
  }
}

TEST(BoardConcurrency, ARowAsABonusEffectEndsStillReopensTheBonusGate) {
  // The scene lets rows come again at "onResume", while the cells are still
  // moving to close the gap: the row's moves take over, and its check must
  // open the bonus gate in place of the check it replaced.
  for (int framesAfter : {0, 3, 8}) {
    BoardFixture f(BoardSetup{"super", 7, 10, 1});
    ASSERT_TRUE(f.setGrid({"gbgpgbg", "bgbRbgb", "B..o...", "...p..."}));
    f.tapCell(2, 4);
    for (int frame = 0; frame < 600 && f.countEvents("onResume") == 0; ++frame) f.h.frames(1);
    ASSERT_EQ(f.countEvents("onResume"), 1);
    f.h.frames(framesAfter);
    f.board->createRandomCells();
    ASSERT_TRUE(f.settle()) << framesAfter;
    EXPECT_TRUE(f.board->isOpenBonus) << framesAfter;
    // The blue bonus cell left behind answers a tap.
    f.clearLog();
    const CellPtr blue = f.at(3, 1);  // row 2, one row down
    ASSERT_TRUE(blue && blue->bonus && blue->color == "b") << framesAfter;
    f.tapCell(3, 1);
    EXPECT_EQ(f.countEvents("scoreEffect"), 1) << framesAfter;
    ASSERT_TRUE(f.settle()) << framesAfter;
    EXPECT_EQ(f.gridFault(true), "") << framesAfter;
  }
}

TEST(BoardConcurrency, ACellPushedOutOfAFullColumnTakesItsDisplayObjectAlong) {
  BoardFixture f;
  ASSERT_TRUE(f.setGrid({"grr", "b", "g", "b", "g", "b", "g", "b", "g"}));
  f.shootColor("r", 4);
  f.h.advance(200);  // the group is being removed
  ASSERT_FALSE(f.board->isOpenFire);
  f.board->createRandomCells();  // column 1 now full
  f.h.frames(1);
  const CellPtr bottom = f.at(10, 1);
  ASSERT_TRUE(bottom);
  std::weak_ptr<ColorCell> object = ColorCell::of(*bottom);
  f.board->createRandomCells();  // pushes it out
  EXPECT_NE(f.at(10, 1), bottom);
  EXPECT_TRUE(object.expired() || object.lock()->isDestroyed());
  ASSERT_TRUE(f.settle());
  EXPECT_EQ(f.countEvents("onScore"), 1);
  // The pass ended with a full column and nothing more to remove.
  EXPECT_EQ(f.countEvents("gameOver"), 1);
  EXPECT_EQ(f.gridFault(true), "");
  EXPECT_EQ(cellObjects(f), records(f));
}

TEST(BoardConcurrency, ARecordWithoutADisplayObjectNeverBreaksAMoveOrACheck) {
  BoardFixture f;
  ASSERT_TRUE(f.setGrid({"grr", "b"}));
  // Records without objects (as after a removal overtaken by a row) in a
  // group: the check still removes and scores it.
  const CellPtr ghost = f.at(1, 2);
  ColorCell::of(*ghost)->removeSelf();
  ghost->displayObject.reset();
  f.board->colorBoard.set(1, 4, makeCell("r", 4, 1));
  f.board->checkBoard();
  ASSERT_TRUE(f.settle());
  EXPECT_EQ(f.countEvents("onScore"), 1);
  EXPECT_EQ(f.picture()[0], "g......");
  EXPECT_EQ(f.gridFault(true), "");

  // A lone one leaves the grid at the next move, and its column closes up.
  const CellPtr lone = f.at(1, 1);
  ColorCell::of(*lone)->removeSelf();
  lone->displayObject.reset();
  f.board->updateCellsPosition([&] { f.board->checkBoard(); });
  ASSERT_TRUE(f.settle());
  EXPECT_EQ(f.picture()[0], "b......");
  EXPECT_EQ(f.gridFault(true), "");
}

TEST(BoardConcurrency, AnEndedBoardTakesNoTapAndEndsOnce) {
  BoardFixture f(BoardSetup{"super", 7, 10, 1});
  ASSERT_TRUE(f.setGrid({"gxR", "b", "g", "b", "g", "b", "g", "b", "g", "b"}));
  ASSERT_TRUE(f.board->isOver);
  EXPECT_FALSE(f.board->isOpenFire);
  f.tapCell(1, 2);
  f.tapCell(1, 3);
  f.shoot(5);
  f.h.advance(1000);
  EXPECT_EQ(f.countEvents("onSlow"), 0);
  EXPECT_EQ(f.countEvents("scoreEffect"), 0);
  EXPECT_EQ(f.countEvents("gameOver"), 0);
  EXPECT_EQ(f.countSounds("shot"), 0);
  EXPECT_EQ(f.picture()[0], "gxR....");
}

// A board removed while it works (the scene goes mid-move) fires nothing
// later: no sound, no timer, no tween, no combo-timer tick, no change.
TEST(BoardConcurrency, ARemovedBoardFiresNothingLater) {
  struct Case {
    const char* name;
    BoardSetup setup;
    void (*start)(BoardFixture&);
    bool dropLastReference;
  };
  // A match that cracks ice: cells fading, an ice step waiting, the combo timer on.
  auto crackingIce = [](BoardFixture& f) {
    engine::Json snap = f.snapshot({"rr"});
    f.entry(snap, 1, 1)["isBlocked"] = 2;
    ASSERT_TRUE(f.restore(snap));
    f.shootColor("r", 3);
    f.h.advance(200);
    ASSERT_EQ(f.countSounds("match_1"), 1);
    ASSERT_TRUE(f.at(1, 1)->timerIceBlock.has_value());
  };
  // A bonus effect whose cells wait their turn.
  auto bonusEffect = [](BoardFixture& f) {
    ASSERT_TRUE(f.setGrid({"gbgpgbg", "bgbRbgb", "...o...", "...p..."}));
    f.tapCell(2, 4);
    f.h.advance(100);
    ASSERT_EQ(f.countSounds("match_2"), 1);
  };
  const Case cases[] = {
      {"ice, board kept", BoardSetup{"frozen", 7, 10, 1}, crackingIce, false},
      {"ice, board freed", BoardSetup{"frozen", 7, 10, 1}, crackingIce, true},
      {"bonus effect, board kept", BoardSetup{"super", 7, 10, 1}, bonusEffect, false},
      {"bonus effect, board freed", BoardSetup{"super", 7, 10, 1}, bonusEffect, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BoardFixture f(c.setup);
    c.start(f);
    if (testing::Test::HasFatalFailure()) return;
    ASSERT_GT(app().timer().activeCount() + app().transition().activeCount(), 0u);
    const std::vector<std::string> before = f.picture();
    const int score = f.board->score, chain = f.board->chainCombo;
    f.board->removeSelf();
    // Everything it had started ends at once.
    EXPECT_FALSE(f.board->comboTimer->isListening());
    EXPECT_EQ(app().timer().activeCount(), 0u);
    EXPECT_EQ(app().transition().activeCount(), 0u);
    std::shared_ptr<GameBoard> kept = std::exchange(f.board, nullptr);
    if (c.dropLastReference) kept.reset();
    f.clearLog();
    f.h.advance(5000);
    EXPECT_TRUE(f.sounds.empty());
    if (!kept) continue;
    EXPECT_EQ(kept->score, score);
    EXPECT_EQ(kept->chainCombo, chain);  // the combo timer never ran out
    f.board = kept;
    EXPECT_EQ(f.picture(), before);
    kept->colorBoard.visitCells([](const CellPtr& cell) { EXPECT_FALSE(cell->timerIceBlock.has_value()); });
  }
}

}  // namespace
}  // namespace tintara
