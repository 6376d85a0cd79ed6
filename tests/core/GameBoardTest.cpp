// The board's geometry, aiming, the shot and the colour sequence, on real
// boards driven through touches on the headless engine.
#include <gtest/gtest.h>

#include <cmath>

#include "core/BoardFixture.h"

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
    EXPECT_EQ(board->numColumns, c.columns) << c.widthCells;
    EXPECT_EQ(board->numRows, c.rows) << c.heightCells;
    EXPECT_EQ(board->colorBoard.width(), c.columns);
    EXPECT_EQ(board->colorBoard.height(), c.rows);
    ASSERT_EQ(board->rowBackgrounds.size(), static_cast<std::size_t>(c.rows + 1));
    for (int i = 1; i <= c.rows + 1; ++i) {
      const engine::Bounds b = board->rowBackgrounds[static_cast<std::size_t>(i - 1)]->contentBounds();
      EXPECT_DOUBLE_EQ(b.xMin, 0);
      EXPECT_DOUBLE_EQ((b.yMin + b.yMax) / 2, (i - 0.5) * 86);
    }
    // The lines start over the middle column (the right one of two).
    const double middleX = 3 + (c.columns / 2 + 1 - 0.5) * 86;
    for (const auto& color : colors) {
      const auto& guide = board->guideLines.at(color);
      const engine::Bounds g = guide->contentBounds();
      EXPECT_FALSE(guide->isVisible());
      EXPECT_DOUBLE_EQ(guide->x(), middleX);
      EXPECT_NEAR(g.yMin, 0, 1e-9);
      EXPECT_NEAR(g.yMax, c.heightCells * 86, 1e-9);
      const auto& bottom = board->bottomLines.at(color);
      EXPECT_DOUBLE_EQ(bottom->x(), middleX);
      EXPECT_NEAR(bottom->contentBounds().yMax, c.heightCells * 86, 1e-9);
      EXPECT_NEAR(bottom->contentBounds().height(), 86, 1e-9);
      EXPECT_EQ(bottom->isVisible(), color == "r") << color;
    }
    EXPECT_EQ(board->currentColor, "r");
    EXPECT_EQ(board->currentBottomLine, board->bottomLines.at("r"));
    EXPECT_FALSE(board->isOpenFire);
    EXPECT_TRUE(isPaletteColor(board->nextColor));
    board->removeSelf();
  }
}

TEST(GameBoardGeometry, PlacesAndTouchMapping) {
  BoardFixture f;
  auto& b = *f.board;
  EXPECT_DOUBLE_EQ(b.xMin, BoardFixture::kLeft);
  EXPECT_DOUBLE_EQ(b.yMin, BoardFixture::kTop);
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
      {0, BoardFixture::kTop + 5 * 86 + 1, 6, 1},       // left of column 1
      {-500, BoardFixture::kTop - 10, 0, 1},            // the row is not clamped
      {639, BoardFixture::kTop + 20 * 86, 20, 7},       // right of the last column
  };
  for (const auto& c : cases) {
    EXPECT_EQ(b.screenToBoard(c.x, c.y), std::make_pair(c.row, c.column)) << c.x << "," << c.y;
  }
}

TEST(GameBoardAiming, GuideFollowsTheClampedColumnAndAClosedGateKeepsIt) {
  BoardFixture f;
  ASSERT_TRUE(f.setGrid({}));
  auto& b = *f.board;
  const double y = f.screenOf(5, 1).y;
  // A closed gate: the release shoots nothing and the line stays.
  b.isOpenFire = false;
  f.h.touch(engine::TouchPhase::Began, BoardFixture::kLeft + 1, y);  // in the margin
  EXPECT_TRUE(b.currentGuideLine->isVisible());
  EXPECT_DOUBLE_EQ(b.currentGuideLine->x(), b.boardToScreen(1, 1).x);
  EXPECT_DOUBLE_EQ(b.currentBottomLine->x(), b.boardToScreen(1, 1).x);
  f.h.touch(engine::TouchPhase::Moved, 630, y + 200);
  EXPECT_DOUBLE_EQ(b.currentGuideLine->x(), b.boardToScreen(1, 7).x);
  EXPECT_DOUBLE_EQ(b.currentBottomLine->x(), b.boardToScreen(1, 7).x);
  const double guideY = b.currentGuideLine->y();
  const double bottomY = b.currentBottomLine->y();
  f.h.touch(engine::TouchPhase::Ended, 630, y + 200);
  EXPECT_EQ(f.countSounds("shot"), 0);
  EXPECT_TRUE(b.currentGuideLine->isVisible());
  EXPECT_DOUBLE_EQ(b.currentGuideLine->y(), guideY);  // the lines never move vertically
  EXPECT_DOUBLE_EQ(b.currentBottomLine->y(), bottomY);
  EXPECT_EQ(b.colorBoard.getBoardHeight(), 0);

  // An open gate: the release hides the line and shoots into the column.
  b.isOpenFire = true;
  f.h.touch(engine::TouchPhase::Began, f.screenOf(1, 3).x, y);
  f.h.touch(engine::TouchPhase::Ended, f.screenOf(1, 3).x, y);
  EXPECT_FALSE(b.currentGuideLine->isVisible());
  EXPECT_EQ(f.countSounds("shot"), 1);
  ASSERT_TRUE(f.at(1, 3));
}

TEST(GameBoardShot, LandsUnderTheLowestCellAndStartsAtTheFoot) {
  BoardFixture f;
  ASSERT_TRUE(f.setGrid({"gb.o", "b..p", "g...", "b..."}));
  struct Case {
    int column, row;
  } cases[] = {{1, 5}, {2, 2}, {3, 1}, {4, 3}};
  for (const auto& c : cases) {
    const std::string color = f.board->currentColor;
    f.shoot(c.column);
    const CellPtr landed = f.at(c.row, c.column);
    ASSERT_TRUE(landed) << c.column;
    EXPECT_EQ(landed->color, color);
    auto object = ColorCell::of(*landed);
    ASSERT_TRUE(object);
    const engine::Point start = f.board->boardToScreen(f.board->numRows, c.column);
    EXPECT_DOUBLE_EQ(object->x(), start.x);
    EXPECT_DOUBLE_EQ(object->y(), start.y);
    f.h.advance(150);
    const engine::Point end = f.board->boardToScreen(c.row, c.column);
    EXPECT_NEAR(object->y(), end.y, 1e-6);
    f.settle();
    EXPECT_EQ(f.gridFault(true), "");
  }
  EXPECT_EQ(f.countSounds("shot"), 4);
}

TEST(GameBoardShot, AShotIsTakenWhileThePreviousOneTravels) {
  BoardFixture f;
  ASSERT_TRUE(f.setGrid({}));
  f.board->changeColor("r");
  f.board->nextColor = "g";
  f.shoot(1);
  f.h.advance(50);
  ASSERT_TRUE(f.board->isOpenFire);
  f.shoot(2);
  EXPECT_EQ(f.countSounds("shot"), 2);
  ASSERT_TRUE(f.settle());
  EXPECT_EQ(f.picture()[0], "rg.....");
  EXPECT_EQ(f.gridFault(true), "");
}

TEST(GameBoardShot, AFullBoardTakesNoShot) {
  BoardFixture f;
  f.board->isOpenFire = true;
  // A full column without a group ends the game at the restore's check.
  ASSERT_TRUE(f.setGrid({"r", "g", "r", "g", "r", "g", "r", "g", "r", "g"}));
  f.board->isOpenFire = true;
  f.shoot(2);
  f.board->dropColorCell("b", 3);
  EXPECT_EQ(f.countSounds("shot"), 0);
  EXPECT_EQ(f.board->colorBoard.getColumnHeight(2), 0);
  EXPECT_EQ(f.board->colorBoard.getColumnHeight(3), 0);
}

TEST(GameBoardColors, AShotMakesTheAnnouncedColourCurrent) {
  BoardFixture f;
  ASSERT_TRUE(f.setGrid({}));
  auto& b = *f.board;
  b.nextColor = "p";
  f.shoot(1);
  EXPECT_EQ(b.currentColor, "p");
  EXPECT_TRUE(b.bottomLines.at("p")->isVisible());
  EXPECT_FALSE(b.bottomLines.at("r")->isVisible());
  ASSERT_EQ(f.countEvents("changeColor"), 1);
  EXPECT_EQ(f.eventsNamed("changeColor")[0]["color"], "p");
  ASSERT_EQ(f.countEvents("nextColor"), 1);
  const engine::Json next = f.eventsNamed("nextColor")[0];
  EXPECT_EQ(next["color"], b.nextColor);
  EXPECT_EQ(next["count"], 0);
  EXPECT_EQ(f.at(1, 1)->color, "r");  // the shot itself fired the old colour
}

TEST(GameBoardColors, ChangeColorCarriesVisibilityAndPlace) {
  BoardFixture f;
  auto& b = *f.board;
  f.h.touch(engine::TouchPhase::Began, f.screenOf(1, 2).x, f.screenOf(3, 2).y);
  b.changeColor("o");
  EXPECT_TRUE(b.guideLines.at("o")->isVisible());
  EXPECT_FALSE(b.guideLines.at("r")->isVisible());
  EXPECT_DOUBLE_EQ(b.guideLines.at("o")->x(), b.boardToScreen(1, 2).x);
  EXPECT_DOUBLE_EQ(b.bottomLines.at("o")->x(), b.boardToScreen(1, 2).x);
  EXPECT_DOUBLE_EQ(b.bottomLines.at("o")->y(), b.bottomLines.at("r")->y());
  EXPECT_EQ(b.currentGuideLine, b.guideLines.at("o"));
  f.h.touch(engine::TouchPhase::Cancelled, f.screenOf(1, 2).x, f.screenOf(3, 2).y);
  // A hidden line stays hidden under its new colour.
  b.currentGuideLine->setVisible(false);
  b.changeColor("b");
  for (const auto& c : colors) EXPECT_FALSE(b.guideLines.at(c)->isVisible()) << c;
  EXPECT_TRUE(b.bottomLines.at("b")->isVisible());
  EXPECT_EQ(b.currentColor, "b");
}

TEST(GameBoardColors, FiveForcedShotsAnnounceFourToZero) {
  BoardFixture f;
  ASSERT_TRUE(f.setGrid({}));
  auto& b = *f.board;
  b.forcedColor = "b";
  b.forcedCount = 5;
  const int columns[] = {1, 3, 5, 1, 3};  // no three blues ever touch
  for (int i = 0; i < 5; ++i) {
    f.clearLog();
    f.shoot(columns[i]);
    EXPECT_EQ(b.currentColor, "b") << i;
    const auto next = f.eventsNamed("nextColor");
    ASSERT_EQ(next.size(), 1u);
    EXPECT_EQ(next[0]["count"], 4 - i);
    if (i < 4) {
      EXPECT_EQ(next[0]["color"], "b");
    }
    EXPECT_EQ(next[0]["color"], b.nextColor);
    ASSERT_TRUE(f.settle());
  }
  EXPECT_EQ(b.forcedCount, 0);
}

TEST(GameBoardColors, NextColourTapsStepTheCursorNotTheDisplay) {
  BoardFixture f;
  GameBoard::setNextColorCursor("o");
  auto& b = *f.board;
  b.nextColor = "g";
  b.selectNextColor();
  b.selectNextColor();
  EXPECT_EQ(b.nextColor, "r");  // o -> p -> r, whatever was shown
  const auto next = f.eventsNamed("nextColor");
  ASSERT_EQ(next.size(), 2u);
  EXPECT_EQ(next[0]["color"], "p");
  EXPECT_EQ(next[1]["color"], "r");
  EXPECT_EQ(next[1]["count"], 0);
  // The cursor outlives the board.
  f.newBoard(BoardSetup{});
  GameBoard::setNextColorCursor("b");
  f.board->selectNextColor();
  EXPECT_EQ(f.board->nextColor, "o");
  // Forced colours block the selection.
  f.board->forcedCount = 2;
  f.board->forcedColor = "g";
  f.clearLog();
  f.board->selectNextColor();
  EXPECT_EQ(f.board->nextColor, "o");
  EXPECT_EQ(f.countEvents("nextColor"), 0);
  EXPECT_EQ(GameBoard::nextColorCursor(), "o");
}

TEST(GameBoardMoves, UpdateOnAnEmptyGridCallsBackAtOnceAndOverlapsKeepTheNewest) {
  BoardFixture f;
  int calls = 0;
  f.board->updateCellsPosition([&] { ++calls; });
  EXPECT_EQ(calls, 1);

  ASSERT_TRUE(f.setGrid({"rg", "gr"}));
  int first = 0, second = 0;
  f.board->isOpenFire = true;
  f.board->updateCellsPosition([&] { ++first; });
  f.h.advance(100);
  f.board->updateCellsPosition([&] { ++second; });
  f.h.advance(300);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  EXPECT_FALSE(f.board->isOpenFire);  // a completed move closes the gate
  f.board->colorBoard.visitCells([](const CellPtr& cell) { EXPECT_FALSE(cell->locked); });
}

TEST(GameBoardRestore, PlacesCellsSkipsRowsOffTheBoardAndOpensFire) {
  BoardFixture f;
  engine::Json snap = f.snapshot({"rg", "b"});
  snap["99"] = {{"color", "o"}, {"row", f.board->numRows + 1}, {"column", 1}};
  f.board->initGameBoard(snap);
  ASSERT_TRUE(f.settle());
  EXPECT_EQ(f.picture()[0], "rg.....");
  EXPECT_EQ(f.picture()[1], "b......");
  EXPECT_EQ(f.gridFault(true), "");
  int objects = 0;
  for (std::size_t i = 0; i < f.board->numChildren(); ++i)
    objects += std::dynamic_pointer_cast<ColorCell>(f.board->child(i)) != nullptr;
  EXPECT_EQ(objects, 3);
  EXPECT_TRUE(f.board->isOpenFire);
}

TEST(GameBoardPause, StopsTheComboTimerAndHidesTheLines) {
  BoardFixture f;
  auto& b = *f.board;
  b.comboTimer->start();
  b.currentGuideLine->setVisible(true);
  b.pause();
  EXPECT_EQ(b.comboTimer->state(), TimerState::Stopped);
  EXPECT_FALSE(b.currentGuideLine->isVisible());
  EXPECT_FALSE(b.currentBottomLine->isVisible());
}

}  // namespace
}  // namespace tintara
