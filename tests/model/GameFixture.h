#pragma once
// Games of the model on boards drawn as text, driven on the game clock.
//
// Boards are drawn one string per row, row 1 (the top) first, one character
// per column: '.' empty, a lower-case palette letter a plain cell, an
// upper-case one a bonus cell (bonus 5), 'x' a clock cell. Ice is given
// apart, as places with their layers.
#include <cctype>
#include <string>
#include <vector>

#include "model/Game.h"

namespace tintara::modeltest {

using model::Game;
using model::Ms;
using model::Outcome;
using model::Outcomes;

struct Ice {
  int row = 0, column = 0, layers = 0;
};

// The snapshot of a drawn board.
inline nlohmann::json drawnSnapshot(const std::vector<std::string>& rows, const std::vector<Ice>& ice = {}) {
  nlohmann::json data = nlohmann::json::object();
  const int width = rows.empty() ? 0 : static_cast<int>(rows.front().size());
  for (int r = 1; r <= static_cast<int>(rows.size()); ++r) {
    const std::string& line = rows[static_cast<std::size_t>(r - 1)];
    for (int c = 1; c <= static_cast<int>(line.size()); ++c) {
      const char ch = line[static_cast<std::size_t>(c - 1)];
      if (ch == '.') continue;
      nlohmann::json entry = {{"color", std::string(1, static_cast<char>(std::tolower(static_cast<unsigned char>(ch))))},
                              {"row", r},
                              {"column", c}};
      if (std::isupper(static_cast<unsigned char>(ch))) entry["bonus"] = 5;
      for (const auto& i : ice)
        if (i.row == r && i.column == c) entry["isBlocked"] = i.layers;
      data[std::to_string((r - 1) * width + c)] = std::move(entry);
    }
  }
  return data;
}

// A game on the drawn board, with the first check of the restore done.
inline Game drawnGame(model::Mode mode, const std::vector<std::string>& rows, const std::vector<Ice>& ice = {},
                      std::uint32_t seed = 1) {
  model::Record record;
  record.board = drawnSnapshot(rows, ice);
  model::Config config{mode, seed, rows.empty() ? 0 : static_cast<int>(rows.front().size()),
                       static_cast<int>(rows.size())};
  return Game(config, record);
}

// The board drawn back in the same notation.
inline std::vector<std::string> picture(const Game& game) {
  std::vector<std::string> rows;
  const ColorBoard& grid = game.grid();
  for (int r = 1; r <= grid.height(); ++r) {
    std::string line;
    for (int c = 1; c <= grid.width(); ++c) {
      const CellPtr& cell = grid.get(r, c);
      if (!cell) {
        line += '.';
        continue;
      }
      const char ch = cell->color.empty() ? '?' : cell->color[0];
      line += cell->bonus ? static_cast<char>(std::toupper(static_cast<unsigned char>(ch))) : ch;
    }
    rows.push_back(std::move(line));
  }
  return rows;
}

// Advances until nothing is moving or being removed (rows may come meanwhile);
// appends what happened.
inline void runToRest(Game& game, Outcomes& out, Ms limit = 60000) {
  const Ms end = game.now() + limit;
  while (!game.isOver() && game.now() < end) {
    if (game.atRest() && game.canShoot()) return;
    const auto due = game.nextDue();
    if (!due) return;
    for (auto& o : game.advance(std::max<Ms>(1, *due - game.now()))) out.push_back(std::move(o));
  }
}

inline Outcomes runToRest(Game& game) {
  Outcomes out;
  runToRest(game, out);
  return out;
}

// The outcomes of one kind.
template <typename T>
std::vector<T> all(const Outcomes& out) {
  std::vector<T> found;
  for (const auto& o : out)
    if (const T* e = std::get_if<T>(&o.event)) found.push_back(*e);
  return found;
}

inline std::string text(const Outcomes& out) {
  std::string s;
  for (const auto& o : out) s += model::describe(o) + "\n";
  return s;
}

}  // namespace tintara::modeltest
