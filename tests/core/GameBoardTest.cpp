// The board as the view of a game: its geometry, aiming and the shot as an
// input, and how it shows the game's outcomes (moves, removals, rows, bonus,
// clock and ice cells), snapping to the game's grid wherever it fell behind.
#include <gtest/gtest.h>

#include <cmath>

#include "core/BoardFixture.h"
#include "ui/SoundCues.h"

namespace tintara {
namespace {

using coretest::BoardFixture;
using coretest::BoardSetup;

TEST(GameBoardGeometry, AreaRoundsColumnsToNearestAndRowsDown) {
  BoardFixture f;
  struct Case {
    double widthCells, heightCells;
    int columns, rows;
  } cases[] = {{7.3, 9.9, 7, 9}, {7.5, 10.0, 8, 10}, {7.49, 9.99, 7, 9}, {6.0, 12.2, 6, 12}};
  for (const auto& c : cases) {
    BoardArea area{100, 100 + c.heightCells * 86, 0, c.widthCells * 86};
    auto board = GameBoard::create(area);
    EXPECT_EQ(board->numColumns(), c.columns) << c.widthCells;
    EXPECT_EQ(board->numRows(), c.rows) << c.heightCells;
    EXPECT_EQ(board->grid().width(), 0) << "no game shown yet";
    EXPECT_EQ(board->currentColor(), "r");
    EXPECT_FALSE(board->guideShown());
    // The guide starts over the middle column (the right one of two).
    EXPECT_EQ(board->guideColumn(), c.columns / 2 + 1);
    board->removeSelf();
  }
}

TEST(GameBoardGeometry, PlacesAndTouchMapping) {
  BoardFixture f;
  auto& b = *f.board;
  EXPECT_DOUBLE_EQ(b.boardToScreen(1, 1).x, 3 + 43);
  EXPECT_DOUBLE_EQ(b.boardToScreen(1, 1).y, 43);
  EXPECT_DOUBLE_EQ(b.boardToScreen(-1, 2).y, -1.5 * 86);
  struct Case {
    double x, y;
    int row, column;
  } cases[] = {
      {BoardFixture::kLeft + 3 + 1, BoardFixture::kTop + 1, 1, 1},
      {BoardFixture::kLeft + 3 + 86, BoardFixture::kTop + 86, 1, 1},
      {BoardFixture::kLeft + 3 + 87, BoardFixture::kTop + 87, 2, 2},
      {0, BoardFixture::kTop + 5 * 86 + 1, 6, 1},  // left of column 1
      {-500, BoardFixture::kTop - 10, 0, 1},       // the row is not clamped
      {639, BoardFixture::kTop + 20 * 86, 20, 7},  // right of the last column
  };
  for (const auto& c : cases) {
    EXPECT_EQ(b.screenToBoard(c.x, c.y), std::make_pair(c.row, c.column)) << c.x << "," << c.y;
  }
  // The falling cells of the orange bonus take 3 ms a pixel down to 0.9 of the screen.
  EXPECT_DOUBLE_EQ(b.dropFall().fromTop, 3 * 0.9 * BoardFixture::kScreenHeight);
  EXPECT_DOUBLE_EQ(b.dropFall().perRow, 3 * 86.0);
}

TEST(GameBoardAiming, TheGuideFollowsTheClampedColumnAndOnlyATakenShotEndsIt) {
  BoardFixture f;
  ASSERT_TRUE(f.setGrid({"rg"}));
  auto& b = *f.board;
  const double y = f.screenOf(5, 1).y;
  f.h.touch(engine::TouchPhase::Began, BoardFixture::kLeft + 1, y);  // in the margin
  EXPECT_TRUE(b.guideShown());
  EXPECT_EQ(b.guideColumn(), 1);
  f.h.touch(engine::TouchPhase::Moved, 630, y + 200);
  EXPECT_EQ(b.guideColumn(), 7);
  // While the game takes no shot (here, paused), the release shoots nothing and the line stays.
  f.game->pause();
  f.h.touch(engine::TouchPhase::Ended, 630, y + 200);
  EXPECT_TRUE(b.guideShown());
  EXPECT_EQ(f.countSounds("shot"), 0);
  f.game->resume();
  f.h.touch(engine::TouchPhase::Began, f.screenOf(1, 3).x, y);
  f.h.touch(engine::TouchPhase::Ended, f.screenOf(1, 3).x, y);
  EXPECT_FALSE(b.guideShown());
  EXPECT_EQ(f.countSounds("shot"), 1);
  ASSERT_TRUE(f.at(1, 3)) << "the release became the game's shot";
  // Keys aim the same line.
  b.showGuideAt(99);
  EXPECT_EQ(b.guideColumn(), 7);
  EXPECT_TRUE(b.guideShown());
}

TEST(GameBoardShot, TheShotFliesFromTheFootToItsPlaceInTheMovesTime) {
  BoardFixture f;
  ASSERT_TRUE(f.setGrid({"gb.o", "b..p", "g...", "b..."}));
  struct Case {
    int column, row;
  } cases[] = {{1, 5}, {2, 2}, {3, 1}, {4, 3}};
  for (const auto& c : cases) {
    const std::string color = f.game->currentColor();
    f.shoot(c.column);
    auto object = f.board->cellAt(c.row, c.column);
    ASSERT_TRUE(object) << c.column;
    EXPECT_EQ(object->dataCell()->color, color);
    EXPECT_EQ(ColorCell::of(*f.at(c.row, c.column)), object) << "the game's record knows its object";
    const engine::Point start = f.board->boardToScreen(f.board->numRows(), c.column);
    EXPECT_DOUBLE_EQ(object->y(), start.y);
    f.h.advance(static_cast<double>(model::timing::kMove));
    EXPECT_NEAR(object->y(), f.board->boardToScreen(c.row, c.column).y, 1e-6);
    ASSERT_TRUE(f.settle());
    EXPECT_EQ(f.viewFault(), "");
  }
  EXPECT_EQ(f.countSounds("shot"), 4);
}

TEST(GameBoardShot, TheLinesTakeTheShotsColour) {
  BoardFixture f;
  auto& b = *f.board;
  f.h.touch(engine::TouchPhase::Began, f.screenOf(1, 2).x, f.screenOf(3, 2).y);
  b.changeColor("o");
  EXPECT_TRUE(b.guideShown());
  EXPECT_EQ(b.guideColumn(), 2) << "the new line stands where the old one stood";
  EXPECT_EQ(b.currentColor(), "o");
  f.h.touch(engine::TouchPhase::Cancelled, f.screenOf(1, 2).x, f.screenOf(3, 2).y);
  EXPECT_THROW(b.changeColor("x"), std::invalid_argument);
}

// A group lights up and leaves in the removal's time; the cells above close up.
TEST(GameBoardRemoval, MatchedCellsLightLeaveAndTheRestCloseUp) {
  BoardFixture f;
  ASSERT_TRUE(f.setGrid({"rrg", "b.."}));  // a resumed game shoots red first
  f.shoot(2);
  f.h.advance(static_cast<double>(model::timing::kMove) + 20);
  ASSERT_EQ(f.all<model::RemovalStarted>().size(), 1u);
  int lit = 0;
  for (int c = 1; c <= 2; ++c) {
    auto object = f.board->cellAt(1, c);
    ASSERT_TRUE(object) << c;
    EXPECT_TRUE(object->isRemoving()) << c;
    lit += object->displayState() == "active";
  }
  EXPECT_EQ(lit, 2);
  EXPECT_EQ(f.countSounds("match_1"), 1);
  ASSERT_TRUE(f.settle());
  EXPECT_EQ(f.picture()[0], "b.g....");
  EXPECT_EQ(f.viewFault(), "");
}

// New rows slide in from above, each column pushed one row down.
TEST(GameBoardRows, ARowSlidesInFromAboveAndEveryCellMovesDown) {
  BoardFixture f(BoardSetup{"classic", 7, 10, 3});
  ASSERT_TRUE(f.settle());
  f.clearLog();
  const auto before = f.picture();
  // Just before the row timer runs out, then past it.
  const double untilRow = f.game->rowProgress() * static_cast<double>(model::timing::kRowTime);
  f.h.advance(untilRow - 50);
  EXPECT_TRUE(f.all<model::RowPushed>().empty());
  f.h.advance(70);
  ASSERT_EQ(f.all<model::RowPushed>().size(), 1u);
  EXPECT_EQ(f.countSounds("newrow"), 1);
  auto top = f.board->cellAt(1, 1);
  ASSERT_TRUE(top);
  EXPECT_LT(top->y(), f.board->boardToScreen(1, 1).y) << "still on its way in";
  ASSERT_TRUE(f.settle());
  EXPECT_EQ(f.viewFault(), "");
}

// However far behind the board is (outcomes it never saw, a game changed
// under it), what it shows after the next batch is the game's grid.
TEST(GameBoardSnap, ABoardThatMissedOutcomesShowsTheGamesGrid) {
  struct Case {
    const char* name;
    std::string mode;
    int skipMs;
  } cases[] = {{"a shot and its removal", "classic", 400},
               {"a cascade in super", "super", 900},
               {"rows and ice in frozen", "frozen", 40000}};
  for (const auto& c : cases) {
    BoardFixture f(BoardSetup{c.mode, 7, 10, 5});
    ASSERT_TRUE(f.settle()) << c.name;
    // The game plays on without the board seeing any of it.
    for (int column : {1, 2, 2, 3, 3, 3}) {
      (void)f.game->shoot(column);
      (void)f.game->advance(c.skipMs / 6);
    }
    f.board->play({});
    EXPECT_EQ(f.viewFault(), "") << c.name;
    ASSERT_TRUE(f.settle()) << c.name;
    EXPECT_EQ(f.viewFault(), "") << c.name;
  }
}

TEST(GameBoardSpecial, BonusClockAndIceCellsShowTheirState) {
  BoardFixture f(BoardSetup{"super", 7, 10, 1});
  engine::Json snap = f.snapshot({"R.x", "g.."});
  f.entry(snap, 2, 1)["isBlocked"] = 2;
  ASSERT_TRUE(f.restore(snap));
  auto bonus = f.board->cellAt(1, 1);
  auto clock = f.board->cellAt(1, 3);
  ASSERT_TRUE(bonus && clock);
  EXPECT_EQ(bonus->displayState(), "bonus");
  EXPECT_TRUE(bonus->isTouchable());
  EXPECT_EQ(clock->displayState(), "combo");
  EXPECT_TRUE(clock->isTouchable());
  EXPECT_TRUE(ColorCell::iceOf(*f.at(2, 1))) << "the ice overlay";
  // A tap on the clock cell is the game's tap: it vanishes and slow time starts.
  f.tapCell(1, 3);
  ASSERT_EQ(f.all<model::ClockUsed>().size(), 1u);
  EXPECT_EQ(f.countSounds(SoundCues::nameOf(SoundCue::ClockTap)), 1);
  EXPECT_EQ(f.countSounds("shot"), 0) << "the tap is not a shot";
  ASSERT_TRUE(f.settle());
  EXPECT_EQ(f.all<model::SlowTimeStarted>().size(), 1u);
  EXPECT_EQ(f.viewFault(), "");
  // The red bonus takes its row: its cells go and the board shows the rest.
  f.tapCell(1, 1);
  ASSERT_EQ(f.all<model::BonusTriggered>().size(), 1u);
  ASSERT_TRUE(f.settle());
  EXPECT_EQ(f.viewFault(), "");
}

// Whole games played through the board: the board's cells follow every
// outcome, so it never has to snap, and at each rest it shows the game's grid.
TEST(GameBoardPlay, WholeGamesInEveryModeNeverPutTheBoardOutOfStep) {
  for (const char* mode : {"classic", "super", "frozen"}) {
    for (std::uint32_t seed : {1u, 2u, 3u}) {
      BoardFixture f(BoardSetup{mode, 7, 10, seed});
      RandomEngine random(seed);
      int turns = 0;
      while (!f.game->isOver() && turns++ < 400) {
        ASSERT_TRUE(f.settle()) << mode << " seed " << seed;
        ASSERT_EQ(f.viewFault(), "") << mode << " seed " << seed << " turn " << turns;
        // A special cell now and then, else a shot; sometimes a row's worth of waiting.
        std::vector<model::Place> special;
        f.game->grid().visitCells([&](const CellPtr& c) {
          if (c->bonus || c->color == clockColor) special.push_back({c->row, c->column});
        });
        if (!special.empty() && randomInt(random, 1, 3) == 1) {
          const model::Place p = special[static_cast<std::size_t>(randomInt(random, 0, static_cast<int>(special.size()) - 1))];
          f.tapCell(p.row, p.column);
        } else {
          f.shoot(randomInt(random, 1, 7));
        }
        if (randomInt(random, 1, 8) == 1) f.h.advance(4000);
      }
      EXPECT_EQ(f.board->snaps(), 0) << mode << " seed " << seed;
    }
  }
}

// A board removed while its cells move and go fires nothing later.
TEST(GameBoardLifetime, ARemovedBoardFiresNothingLater) {
  BoardFixture f;
  ASSERT_TRUE(f.setGrid({"rrg", "bgb"}));
  f.shoot(3);
  f.h.advance(100);
  f.board->showGame(nullptr);
  f.board->removeSelf();
  f.board.reset();
  f.game.reset();
  f.clearLog();
  f.h.advance(3000);
  EXPECT_TRUE(f.sounds.empty());
}

}  // namespace
}  // namespace tintara
