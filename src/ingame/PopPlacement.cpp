/*
 * Finds where a score pop can stand on the board without covering a special cell. popAreaOf
 * gathers the board's box and the boxes of its bonus and clock cells; placePop pushes the pop's
 * box into the board and, if it still covers one of them, tries the four sides of each. The
 * functions keep no state between calls, and all boxes must be in the same content coordinates.
 */
#include "ingame/PopPlacement.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "core/ColorCell.h"
#include "core/GameBoard.h"
#include "model/Colors.h"

namespace tintara {

namespace {

bool overlaps(const engine::Bounds& a, const engine::Bounds& b) {
  // Strict comparisons: boxes that only share an edge do not overlap, so a pop may stand flush
  // against a cell.
  return a.xMin < b.xMax && b.xMin < a.xMax && a.yMin < b.yMax && b.yMin < a.yMax;
}

// The offset along one axis that brings [lo, hi] inside [min, max].
double keepIn(double lo, double hi, double min, double max) {
  // A box at least as large as the area is centred on it. Otherwise [-5, 15] in [0, 100] gives an
  // offset of 5, and [90, 110] gives -10.
  if (hi - lo >= max - min) return (min + max) / 2 - (lo + hi) / 2;
  if (lo < min) return min - lo;
  if (hi > max) return max - hi;
  return 0;
}

engine::Bounds shifted(const engine::Bounds& b, double dx, double dy) {
  return {b.xMin + dx, b.yMin + dy, b.xMax + dx, b.yMax + dy};
}

engine::Bounds inside(const engine::Bounds& b, const engine::Bounds& area) {
  return shifted(b, keepIn(b.xMin, b.xMax, area.xMin, area.xMax), keepIn(b.yMin, b.yMax, area.yMin, area.yMax));
}

bool clear(const engine::Bounds& b, const std::vector<engine::Bounds>& avoid) {
  return std::none_of(avoid.begin(), avoid.end(), [&](const engine::Bounds& r) { return overlaps(b, r); });
}

engine::Point centre(const engine::Bounds& b) { return {(b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2}; }

}  // namespace

PopArea popAreaOf(const GameBoard& board) {
  PopArea area;
  area.board = board.contentBounds();
  board.grid().visitCells([&](const CellPtr& cell) {
    if (!cell->bonus && cell->color != clockColor) return;
    if (auto object = ColorCell::of(*cell)) area.avoid.push_back(object->contentBounds());
  });
  return area;
}

engine::Point placePop(const engine::Bounds& pop, const PopArea& area) {
  const engine::Bounds first = inside(pop, area.board);
  if (clear(first, area.avoid)) return centre(first);
  // Beside each box in the way, then inside the board again; the nearest that is clear wins.
  const engine::Point from = centre(pop);
  const double w = pop.width(), h = pop.height();
  std::optional<engine::Bounds> best;
  double bestDistance = std::numeric_limits<double>::max();
  for (const engine::Bounds& r : area.avoid) {
    // Candidates line up with the pop already pushed inside, while distance is measured from where
    // it was asked to stand.
    const engine::Point c = centre(first);
    const engine::Point candidates[] = {
        {c.x, r.yMin - h / 2}, {c.x, r.yMax + h / 2}, {r.xMin - w / 2, c.y}, {r.xMax + w / 2, c.y}};
    for (const engine::Point& p : candidates) {
      const engine::Bounds b = inside({p.x - w / 2, p.y - h / 2, p.x + w / 2, p.y + h / 2}, area.board);
      // Pushing a candidate back inside can move it onto this box or another, so it is tested
      // against all of them.
      if (!clear(b, area.avoid)) continue;
      const engine::Point at = centre(b);
      const double d = std::hypot(at.x - from.x, at.y - from.y);
      if (d < bestDistance) {
        bestDistance = d;
        best = b;
      }
    }
  }
  return centre(best ? *best : first);
}

}  // namespace tintara
