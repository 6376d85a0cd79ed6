#pragma once
// Games of the model on boards drawn as text, driven on the game clock.
//
// Boards are drawn one string per row, row 1 (the top) first, one character
// per column: '.' empty, a lower-case palette letter a plain cell, an
// upper-case one a bonus cell (bonus 5), 'x' a clock cell. Ice is given
// apart, as places with their layers.
#include <algorithm>
#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include "board/DrawnBoard.h"
#include "model/Game.h"

namespace tintara::modeltest {

using model::Game;
using model::Ms;
using model::Outcome;
using model::Outcomes;

struct Ice {
  int row = 0, column = 0, layers = 0;
};

// The snapshot of a drawn board on a grid `width` columns wide.
inline nlohmann::json drawnSnapshot(const std::vector<std::string>& rows, const std::vector<Ice>& ice = {},
                                    int width = 7) {
  nlohmann::json data = nlohmann::json::object();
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

struct Drawn {
  Drawn(model::Mode mode, std::vector<std::string> rows, std::string color = "r", std::vector<Ice> ice = {},
        std::uint32_t seed = 1)
      : mode(mode), rows(std::move(rows)), color(std::move(color)), ice(std::move(ice)), seed(seed) {}
  Drawn withScore(int value) const {
    Drawn d = *this;
    d.score = value;
    return d;
  }
  model::Mode mode;
  std::vector<std::string> rows;  // padded with empty places to the grid
  std::string color;              // the first shot's colour
  std::vector<Ice> ice;
  std::uint32_t seed;
  int columns = 7;
  int height = 10;
  int score = 0;
  double progress = 1.0;  // of the row timer
};

// A game resumed on the drawn board; its first check runs one move later.
inline Game drawnGame(const Drawn& d) {
  model::Record record;
  record.board = drawnSnapshot(d.rows, d.ice, d.columns);
  record.color = d.color;
  record.score = d.score;
  record.progress = d.progress;
  return Game(model::Config{d.mode, d.seed, d.columns, d.height}, record);
}

// Steps the announced colour to `color` (the colour of the shot after next).
inline bool announce(Game& game, const std::string& color) {
  for (int i = 0; i < 5 && game.nextColor() != color; ++i) game.tapNextColor();
  return game.nextColor() == color;
}

// The board drawn back in the same notation, its first rows, empty places at
// a row's end left out.
inline std::vector<std::string> picture(const Game& game, int rowsShown = 3) {
  std::vector<std::string> rows = test::picture(game.grid());
  rows.resize(static_cast<std::size_t>(std::min<int>(rowsShown, static_cast<int>(rows.size()))));
  for (auto& line : rows)
    while (!line.empty() && line.back() == '.') line.pop_back();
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

namespace tintara::modeltest {

// One Scored outcome as its four numbers.
struct Points {
  int normal = 0, bonus = 0, combo = 0, total = 0;
  bool operator==(const Points&) const = default;
  friend std::ostream& operator<<(std::ostream& o, const Points& p) {
    return o << "{" << p.normal << ", " << p.bonus << ", " << p.combo << ", " << p.total << "}";
  }
};

inline std::vector<Points> points(const Outcomes& out) {
  std::vector<Points> found;
  for (const auto& s : all<model::Scored>(out)) found.push_back({s.score.normal, s.score.bonus, s.score.combo, s.total});
  return found;
}

struct Aim {
  std::string color;
  int column = 0;
};

// Shoots each colour into its column and plays to rest after each (announcing
// the colour of the shot after next before each shot, and `then` before the
// last). False when a shot was not taken or its colour could not be had.
inline bool play(Game& game, const std::vector<Aim>& shots, Outcomes& out, const std::string& then = "") {
  for (std::size_t i = 0; i < shots.size(); ++i) {
    const std::string& after = i + 1 < shots.size() ? shots[i + 1].color : then;
    if (!after.empty() && !announce(game, after)) return false;
    if (game.currentColor() != shots[i].color) return false;
    Outcomes shot = game.shoot(shots[i].column);
    if (shot.empty()) return false;
    out.insert(out.end(), shot.begin(), shot.end());
    runToRest(game, out);
  }
  return true;
}

}  // namespace tintara::modeltest

namespace tintara::modeltest {

// Inputs with the time to wait before each, drawn from a seed alone, so that
// one script can be played on any game.
struct Step {
  Ms wait = 0;
  model::Input input;
};

inline std::vector<Step> randomScript(std::uint32_t seed, int steps, int columns, int rows) {
  std::mt19937 rng(seed);
  auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); };
  std::vector<Step> script;
  bool paused = false;
  for (int i = 0; i < steps; ++i) {
    Step s;
    s.wait = pick(0, 3) == 0 ? pick(0, 40) : pick(100, 900);
    const int roll = pick(1, 100);
    using K = model::Input::Kind;
    if (paused) {
      s.input.kind = K::Resume;
      paused = false;
    } else if (roll <= 70) {
      s.input.kind = K::Shoot;
      s.input.column = pick(1, columns);
    } else if (roll <= 85) {
      s.input.kind = K::TapCell;
      s.input.row = pick(1, rows);
      s.input.column = pick(1, columns);
    } else if (roll <= 95) {
      s.input.kind = K::TapNextColor;
    } else {
      s.input.kind = K::Pause;
      paused = true;
    }
    script.push_back(s);
  }
  return script;
}

// Plays the script, each wait in pieces of at most `chunk` ms (0: in one piece).
inline Outcomes playScript(Game& game, const std::vector<Step>& script, Ms chunk = 0, std::uint32_t cutSeed = 1) {
  std::mt19937 rng(cutSeed);
  Outcomes out;
  auto take = [&](Outcomes more) { out.insert(out.end(), more.begin(), more.end()); };
  for (const auto& s : script) {
    Ms left = s.wait;
    while (left > 0) {
      const Ms piece = chunk > 0 ? std::min<Ms>(left, std::uniform_int_distribution<Ms>(1, chunk)(rng)) : left;
      take(game.advance(piece));
      left -= piece;
    }
    take(game.apply(s.input));
  }
  return out;
}

}  // namespace tintara::modeltest
