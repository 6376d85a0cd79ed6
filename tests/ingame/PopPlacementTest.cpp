/*
 * Checks how placePop picks the spot for a score pop from the pop's box, the board's bounds and
 * the boxes to keep off. The result is the pop's new centre, with y growing downwards. A table
 * covers the board's edges, a pop too wide to fit and the ways round a blocked cell; a last test
 * covers a board with no clear place.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ingame/PopPlacement.h"

namespace tintara {
namespace {

// Built from a centre, so a case's input compares directly with the expected point.
engine::Bounds box(double cx, double cy, double w, double h) { return {cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2}; }

TEST(PopPlacement, StaysInsideTheBoardAndOffTheCellsToAvoid) {
  const engine::Bounds board{0, 100, 300, 600};
  const engine::Bounds cell = box(150, 300, 40, 40);
  struct Case {
    const char* what;
    engine::Bounds pop;
    std::vector<engine::Bounds> avoid;
    engine::Point expected;
  };
  // For example, a pop 60 wide centred at x 10 would reach -20, so it moves to 30, half its width.
  const Case cases[] = {
      {"inside and clear: unmoved", box(150, 400, 60, 30), {cell}, {150, 400}},
      {"past the left edge", box(10, 400, 60, 30), {}, {30, 400}},
      {"past the right edge", box(290, 400, 60, 30), {}, {270, 400}},
      {"above the top", box(150, 100, 60, 30), {}, {150, 115}},
      {"below the bottom", box(150, 600, 60, 30), {}, {150, 585}},
      {"wider than the board: centred", box(20, 400, 400, 30), {}, {150, 400}},
      // On the cell: the nearest clear side is above it (its top at 280, the pop 30 high).
      {"on a cell", box(150, 295, 60, 30), {cell}, {150, 265}},
      {"on a cell at the board's top: goes below", box(150, 125, 60, 30), {box(150, 125, 40, 50)}, {150, 165}},
      {"on a cell in the corner: beside it", box(20, 120, 40, 40), {box(20, 120, 40, 40), box(20, 160, 40, 40)},
       {60, 120}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const engine::Point at = placePop(c.pop, {board, c.avoid});
    EXPECT_NEAR(at.x, c.expected.x, 1e-9);
    EXPECT_NEAR(at.y, c.expected.y, 1e-9);
  }
}

TEST(PopPlacement, WithNoClearPlaceItStillStaysInsideTheBoard) {
  const engine::Bounds board{0, 0, 100, 100};
  // The whole board is to be avoided, so only the edge rule is left: the right edge at 110 goes
  // back to 100 and the centre to 80.
  const engine::Point at = placePop(box(90, 50, 40, 40), {board, {board}});
  EXPECT_NEAR(at.x, 80, 1e-9);
  EXPECT_NEAR(at.y, 50, 1e-9);
}

}  // namespace
}  // namespace tintara
