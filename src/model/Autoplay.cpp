/*
 * Plays a game with random choices drawn from one generator, so the order of draws fixes what it
 * does. Each turn spends some game time and then gives one input, picked by a roll of 1 to 100,
 * with a shot as the usual case. The outcomes of both steps are joined into one list, which the
 * loop to the end searches for shots.
 */
#include "model/Autoplay.h"

#include <algorithm>
#include <vector>

namespace tintara::model {

namespace {

void append(Outcomes& to, Outcomes more) { to.insert(to.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end())); }

}  // namespace

int Autoplay::aimedColumn(const Game& game) {
  const ColorBoard& grid = game.grid();
  std::vector<int> matching;
  for (int c = 1; c <= grid.width(); ++c) {
    const int h = grid.getColumnHeight(c);
    // Full columns never match, but the fallback draw below may still name one.
    if (h >= grid.height()) continue;
    if (h > 0 && grid.get(h, c)->color == game.currentColor()) matching.push_back(c);
  }
  if (!matching.empty() && pick(1, 100) <= 80) return matching[static_cast<std::size_t>(pick(0, static_cast<int>(matching.size()) - 1))];
  return pick(1, std::max(1, grid.width()));
}

Outcomes Autoplay::turn(Game& game) {
  Outcomes out;
  if (game.isPaused()) {
    append(out, game.advance(pick(100, 2000)));  // does nothing: the clock stands
    append(out, game.resume());
    return out;
  }
  append(out, game.advance(pick(1, 4) == 1 ? pick(0, 60) : pick(80, 700)));
  if (game.isOver()) return out;
  const int roll = pick(1, 100);
  // With no special cell, a roll of 1 to 8 falls through to the next-colour tap; likewise 13 or 14
  // becomes a random tap when the game is not at rest.
  if (roll <= 8) {
    // A bonus or clock cell, if there is one.
    std::vector<CellPtr> special;
    game.grid().visitCells([&](const CellPtr& cell) {
      if (cell->bonus || cell->color == "x") special.push_back(cell);
    });
    if (!special.empty()) {
      const CellPtr& cell = special[static_cast<std::size_t>(pick(0, static_cast<int>(special.size()) - 1))];
      append(out, game.tapCell(cell->row, cell->column));
      return out;
    }
  }
  if (roll <= 12) {
    append(out, game.tapNextColor());
  } else if (roll <= 14 && game.atRest()) {
    append(out, game.pause());
  } else if (roll <= 16) {
    append(out, game.tapCell(pick(1, game.grid().height()), pick(1, std::max(1, game.grid().width()))));
  } else {
    append(out, game.shoot(aimedColumn(game)));
  }
  return out;
}

int Autoplay::playToEnd(Game& game, Ms limit) {
  int shots = 0;
  const Ms end = game.now() + limit;
  while (!game.isOver() && game.now() < end) {
    for (const auto& o : turn(game))
      if (std::holds_alternative<Shot>(o.event)) ++shots;
  }
  return shots;
}

}  // namespace tintara::model
