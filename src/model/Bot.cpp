/*
 * Picks one move per turn from the state of the board. A turn lets the think time pass, steps the
 * clock until a shot is possible, then prefers a bonus cell, next a clock cell on a deep board,
 * and last the best aimed shot. Aiming only reads the grid, trying each open column with a flood
 * fill from the landing place.
 */
#include "model/Bot.h"

#include <iterator>
#include <vector>

#include "model/Colors.h"
#include "model/Replay.h"

namespace tintara::model {
namespace {

void append(Outcomes& to, Outcomes more) {
  to.insert(to.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
}

// The deepest column of the grid.
int deepest(const ColorBoard& grid) {
  int h = 0;
  for (int c = 1; c <= grid.width(); ++c) h = std::max(h, grid.getColumnHeight(c));
  return h;
}

}  // namespace

Bot::Aim Bot::aim(const Game& game) {
  const ColorBoard& grid = game.grid();
  const std::string& color = game.currentColor();
  const int w = grid.width(), h = grid.height();
  // A fill of its own: it starts from the empty place a shot would land in.
  std::vector<int> seen(static_cast<std::size_t>(w * h), 0);
  std::vector<int> stack;
  stack.reserve(static_cast<std::size_t>(w * h));
  auto matches = [&](int r, int c) {
    if (r < 1 || c < 1 || r > h || c > w) return false;
    const CellPtr& cell = grid.get(r, c);
    return cell && !cell->locked && !cell->bonus && sameColor(cell->color, color);
  };
  Aim best;
  int bestWorth = -1;
  for (int c = 1; c <= w; ++c) {
    const int height = grid.getColumnHeight(c);
    if (height >= h) continue;
    const int row = height + 1;  // where the shot lands
    const int stamp = c;
    int size = 1;
    stack.clear();
    seen[static_cast<std::size_t>((row - 1) * w + c - 1)] = stamp;
    stack.push_back((row - 1) * w + c - 1);
    while (!stack.empty()) {
      const int at = stack.back();
      stack.pop_back();
      // Undoes the packing of row and column into one index: with w = 8, row 3, column 2 is stored
      // as 17, and 17 / 8 + 1 = 3, 17 % 8 + 1 = 2.
      const int r = at / w + 1, cc = at % w + 1;
      const int next[4][2] = {{r, cc - 1}, {r, cc + 1}, {r - 1, cc}, {r + 1, cc}};
      for (const auto& [nr, nc] : next) {
        if (!matches(nr, nc)) continue;
        const int i = (nr - 1) * w + nc - 1;
        if (seen[static_cast<std::size_t>(i)] == stamp) continue;
        seen[static_cast<std::size_t>(i)] = stamp;
        stack.push_back(i);
        ++size;
      }
    }
    // The larger group first; between equals, the shallower column.
    const int worth = size * 100 + (h - height);
    if (worth > bestWorth) {
      bestWorth = worth;
      best = {c, size};
    }
  }
  return best;
}

Outcomes Bot::turn(Game& game) {
  Outcomes out;
  if (game.isOver()) return out;
  if (game.isPaused()) return game.resume();
  append(out, game.advance(think_));
  // Wait for the fire gate, stepping from one due time to the next.
  const Ms giveUp = game.now() + 60'000;
  while (!game.isOver() && !game.canShoot() && game.now() < giveUp) {
    const auto due = game.nextDue();
    // A due time that is absent or already reached would not move the clock, so a step of 16 keeps
    // the loop going towards its limit.
    append(out, game.advance(due && *due > game.now() ? *due - game.now() : 16));
  }
  if (game.isOver() || !game.canShoot()) return out;

  const ColorBoard& grid = game.grid();
  CellPtr bonus, clock;
  for (int c = 1; c <= grid.width(); ++c)
    for (int r = 1, height = grid.getColumnHeight(c); r <= height; ++r) {
      const CellPtr& cell = grid.get(r, c);
      if (!cell || cell->locked) continue;
      if (cell->bonus && !bonus) bonus = cell;
      if (cell->color == clockColor && !clock) clock = cell;
    }
  // A bonus cell always scores; slow time pays once rows are a danger.
  if (bonus) {
    append(out, game.tapCell(bonus->row, bonus->column));
    return out;
  }
  if (clock && game.slowTime() == 0 && deepest(grid) >= grid.height() - 3) {
    append(out, game.tapCell(clock->row, clock->column));
    return out;
  }
  const Aim a = aim(game);
  // Column 0 means every column is full, and the turn then ends without a shot.
  if (a.column > 0) append(out, game.shoot(a.column));
  return out;
}

int Bot::playToEnd(Game& game, Ms limit) {
  int shots = countShots(game.opening());
  const Ms end = game.now() + limit;
  while (!game.isOver() && game.now() < end) shots += countShots(turn(game));
  return shots;
}

}  // namespace tintara::model
