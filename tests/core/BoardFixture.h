#pragma once
// A game board on the headless engine showing a game of the rules, for tests
// and benchmarks: the fixture atlas, a board of a given size in a given mode,
// boards drawn as text, shots and taps as a player makes them (the board's
// inputs go to the game, the game's outcomes back to the board), the game's
// clock moved on each frame as the scene moves it, and the board's sounds and
// the game's outcomes recorded.
//
// Boards are drawn one string per row, row 1 (the top) first, one character
// per column: '.' empty, a lower-case palette letter a plain cell, an
// upper-case one a bonus cell (bonus 5), 'x' a clock cell. Ice and other bonus
// values are set on the snapshot with entry() before restoring it.
#include <cctype>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/BoardSound.h"
#include "core/ColorCell.h"
#include "core/CoreResources.h"
#include "core/GameBoard.h"
#include "engine/Subscription.h"
#include "model/Colors.h"

namespace tintara::coretest {

struct BoardSetup {
  std::string mode = "classic";  // "classic", "super" or "frozen"
  int columns = 7;
  int rows = 10;
  std::uint32_t seed = 1;
};

class BoardFixture : public CoreEngine {
 public:
  static constexpr int kScreenWidth = 640;  // deviceScale 1: cells of 86
  static constexpr int kScreenHeight = 1136;
  static constexpr double kLeft = 10;
  static constexpr double kTop = 120;

  explicit BoardFixture(BoardSetup setup = {}) : CoreEngine(kScreenWidth, kScreenHeight, "test") {
    setBoardSoundObserver([this](const std::string& name) { sounds.push_back(name); });
    view = h->display().newGroup();
    newBoard(setup);
    frame_ = h->runtime().addEnterFrame([this](const engine::FrameEvent& e) { onFrame(e.timeMs); });
  }
  ~BoardFixture() {
    frame_.reset();
    if (board) {
      board->showGame(nullptr);
      board->removeSelf();
    }
    board.reset();
    view->removeSelf();
    setBoardSoundObserver({});
  }
  BoardFixture(const BoardFixture&) = delete;
  BoardFixture& operator=(const BoardFixture&) = delete;

  // A fresh board in place of the current one, placed and wired as the
  // in-game scene wires it, showing a new game of the setup.
  void newBoard(const BoardSetup& s) {
    setup_ = s;
    if (board) {
      board->showGame(nullptr);
      board->removeSelf();
    }
    const double cell = rules::kCellSize * device().deviceScale;
    BoardArea area;
    area.left = kLeft;
    area.right = kLeft + s.columns * cell;
    area.top = kTop;
    area.bottom = kTop + s.rows * cell + cell / 4;
    board = GameBoard::create(area);
    view->insert(board);
    board->setPosition(area.left, area.top);
    board->updatePosition();
    board->initTouchReceiver();
    GameBoard::Inputs inputs;
    inputs.shoot = [this](int column) {
      if (game && !held) show(game->shoot(column));
    };
    inputs.tapCell = [this](int row, int column) {
      if (game && !held) show(game->tapCell(row, column));
    };
    board->setInputs(std::move(inputs));
    start(std::nullopt);
    clearLog();
  }

  model::Config config() const {
    model::Config c;
    c.mode = model::modeFromName(setup_.mode).value_or(model::Mode::Classic);
    c.seed = setup_.seed;
    c.columns = board->numColumns();
    c.rows = board->numRows();
    c.dropFall = board->dropFall();
    return c;
  }

  // A new game (or the saved one) on the board, its opening shown.
  void start(const std::optional<model::Record>& saved) {
    board->showGame(nullptr);
    game.emplace(config(), saved);
    board->showGame(&*game);
    show(game->opening());
    last_.reset();
    carry_ = 0;
  }

  // Shows what the game did on the board, and records it.
  void show(const model::Outcomes& out) {
    board->play(out);
    outcomes.insert(outcomes.end(), out.begin(), out.end());
  }

  // --- boards as text ---------------------------------------------------------

  engine::Json snapshot(const std::vector<std::string>& rows) const {
    engine::Json out = engine::Json::object();
    for (std::size_t r = 0; r < rows.size(); ++r) {
      for (std::size_t c = 0; c < rows[r].size(); ++c) {
        const char ch = rows[r][c];
        if (ch == '.') continue;
        const int row = static_cast<int>(r) + 1, column = static_cast<int>(c) + 1;
        engine::Json cell = {{"color", std::string(1, static_cast<char>(std::tolower(ch)))},
                             {"row", row},
                             {"column", column}};
        if (std::isupper(static_cast<unsigned char>(ch))) cell["bonus"] = 5;
        out[std::to_string(index(row, column))] = std::move(cell);
      }
    }
    return out;
  }
  // The snapshot entry of a place (created empty when absent).
  engine::Json& entry(engine::Json& snap, int row, int column) const {
    return snap[std::to_string(index(row, column))];
  }
  int index(int row, int column) const { return (row - 1) * board->numColumns() + column; }

  // Resumes a drawn board as a saved game is resumed, and lets it settle.
  bool setGrid(const std::vector<std::string>& rows) { return restore(snapshot(rows)); }
  bool restore(const engine::Json& snap) {
    model::Record r;
    r.board = snap;
    start(r);
    const bool rested = settle();
    clearLog();
    return rested;
  }

  // The game's grid drawn back in the same notation.
  std::vector<std::string> picture() const {
    std::vector<std::string> out;
    for (int r = 1; r <= board->numRows(); ++r) {
      std::string line;
      for (int c = 1; c <= board->numColumns(); ++c) {
        const CellPtr& cell = board->grid().get(r, c);
        if (!cell) {
          line += '.';
        } else {
          const char ch = cell->color.empty() ? '?' : cell->color[0];
          line += cell->bonus ? static_cast<char>(std::toupper(static_cast<unsigned char>(ch))) : ch;
        }
      }
      out.push_back(line);
    }
    return out;
  }
  CellPtr at(int row, int column) const { return board->grid().get(row, column); }

  // --- the player ------------------------------------------------------------

  // Content position of a place's centre.
  engine::Point screenOf(int row, int column) const {
    const engine::Point p = board->boardToScreen(row, column);
    return board->localToContent(p.x, p.y);
  }
  // Lifts a finger over the column (at the foot of the board, where only a
  // travelling shot passes): the game takes the shot when it can.
  void shoot(int column) {
    const engine::Point p = screenOf(board->numRows(), column);
    h.tap(p.x, p.y);
  }
  // A tap on a cell's place (bonus and clock cells answer it).
  void tapCell(int row, int column) {
    const engine::Point p = screenOf(row, column);
    h.tap(p.x, p.y);
  }

  // --- time ------------------------------------------------------------------

  // The game waits for the player (or is over) and no cell is animating.
  bool atRest() const {
    if (!game || !(game->isOver() || game->atRest())) return false;
    bool busy = false;
    for (std::size_t i = 0; i < board->numChildren(); ++i) {
      auto cell = std::dynamic_pointer_cast<ColorCell>(board->child(i));
      if (cell && !cell->isDestroyed() && cell->isAnimating()) busy = true;
    }
    return !busy;
  }
  // Advances frame by frame until the board is at rest; false if it never is.
  bool settle(double maxMs = 30000) {
    for (double t = 0; t < maxMs; t += 1000.0 / 60) {
      h.frames(1);
      if (atRest()) return true;
    }
    return false;
  }

  // --- what happened ------------------------------------------------------------

  void clearLog() {
    outcomes.clear();
    sounds.clear();
  }
  template <typename E>
  std::vector<E> all() const {
    std::vector<E> out;
    for (const auto& o : outcomes)
      if (const E* e = std::get_if<E>(&o.event)) out.push_back(*e);
    return out;
  }
  int countSounds(const std::string& name) const {
    int n = 0;
    for (const auto& s : sounds) n += s == name;
    return n;
  }

  // The board's cells that stand for cells of the game (none on their way out).
  int shownCells() const {
    int n = 0;
    for (std::size_t i = 0; i < board->numChildren(); ++i) {
      auto cell = std::dynamic_pointer_cast<ColorCell>(board->child(i));
      if (cell && !cell->isDestroyed() && !cell->isRemoving()) ++n;
    }
    return n;
  }

  // Empty when the board shows the game's grid at rest: every record of the
  // grid has a display object at its place, showing its colour, and every cell
  // object on the board is one of them.
  std::string viewFault() const {
    const ColorBoard& grid = board->grid();
    int records = 0;
    for (int r = 1; r <= grid.height(); ++r) {
      for (int c = 1; c <= grid.width(); ++c) {
        const CellPtr& cell = grid.get(r, c);
        if (!cell) continue;
        ++records;
        const std::string place = " at " + std::to_string(r) + "," + std::to_string(c);
        auto object = ColorCell::of(*cell);
        if (!object) return "record without display object" + place;
        if (board->cellAt(r, c) != object) return "display object not the board's" + place;
        const engine::Point p = board->boardToScreen(r, c);
        if (std::abs(object->x() - p.x) > 0.01 || std::abs(object->y() - p.y) > 0.01) return "cell off its place" + place;
        if (object->dataCell()->color != cell->color) return "wrong colour" + place;
        if (object->dataCell()->isBlocked.value_or(0) != cell->isBlocked.value_or(0)) return "wrong ice" + place;
      }
    }
    if (shownCells() != records) return "cells on the board: " + std::to_string(shownCells()) + ", in the grid: " + std::to_string(records);
    return {};
  }

  std::shared_ptr<engine::Group> view;
  std::shared_ptr<GameBoard> board;
  std::optional<model::Game> game;
  // The game's clock stands still while set (a pause).
  bool held = false;
  model::Outcomes outcomes;
  std::vector<std::string> sounds;

 private:
  void onFrame(double timeMs) {
    if (!game || held) {
      last_.reset();
      return;
    }
    carry_ += last_ ? timeMs - *last_ : 0;
    last_ = timeMs;
    const double whole = std::floor(carry_);
    carry_ -= whole;
    if (whole > 0) show(game->advance(static_cast<model::Ms>(whole)));
  }

  BoardSetup setup_;
  engine::Subscription frame_;
  std::optional<double> last_;
  double carry_ = 0;
};

}  // namespace tintara::coretest
