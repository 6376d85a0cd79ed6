#pragma once
// A game board on the headless engine, for tests and benchmarks: the fixture
// atlas, a board of a given size in a given mode, boards drawn as text, shots
// and taps as a player makes them, time driven to rest on the manual clock,
// and the board's events and sounds recorded.
//
// Boards are drawn one string per row, row 1 (the top) first, one character
// per column: '.' empty, a lower-case palette letter a plain cell, an
// upper-case one a bonus cell (bonus 5), 'x' a clock cell. Ice and other bonus
// values are set on the snapshot with entry() before restoring it.
#include <cctype>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "core/BoardSound.h"
#include "core/CoreResources.h"
#include "core/ColorCell.h"
#include "core/GameBoard.h"
#include "model/Colors.h"
#include "core/SharedRandom.h"

namespace tintara::coretest {

struct BoardEvent {
  std::string name;
  engine::Json fields;
};

// One "onScore" as its four numbers.
struct Scored {
  int normal = 0, bonus = 0, combo = 0, total = 0;
  bool operator==(const Scored&) const = default;
  friend std::ostream& operator<<(std::ostream& out, const Scored& s) {
    return out << "{normal " << s.normal << ", bonus " << s.bonus << ", combo " << s.combo << ", total " << s.total
               << "}";
  }
};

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
  }
  ~BoardFixture() {
    if (board) board->removeSelf();
    board.reset();
    view->removeSelf();
    setBoardSoundObserver({});
  }
  BoardFixture(const BoardFixture&) = delete;
  BoardFixture& operator=(const BoardFixture&) = delete;

  // A fresh board in place of the current one, set up as the in-game scene
  // sets it up (mode flags, placed, touch attached, every event recorded).
  void newBoard(const BoardSetup& s) {
    if (board) board->removeSelf();
    seedRandom(s.seed);
    const double cell = rules::kCellSize * device().deviceScale;
    BoardArea area;
    area.left = kLeft;
    area.right = kLeft + s.columns * cell;
    area.top = kTop;
    area.bottom = kTop + s.rows * cell + cell / 4;
    board = GameBoard::create(area);
    board->setEnableBonus(s.mode == "super");
    board->setEnableNoel(s.mode == "frozen");
    view->insert(board);
    board->setPosition(area.left, area.top);
    board->updatePosition();
    board->initTouchReceiver();
    for (const char* name : {"changeColor", "nextColor", "onScore", "scoreEffect", "gameOver", "onPause", "onResume",
                             "startGetBonus", "getBonus", "playSpark", "onSlow"}) {
      board->addEventListener(name, [this](const engine::Event& e) { events.push_back({e.name, e.fields}); });
    }
    clearLog();
  }

  // The opening of a new game: two rows, one "newrow", red current.
  void startGame() {
    board->createRandomCells();
    board->createSelectiveCells();
    board->changeColor("r");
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
  int index(int row, int column) const { return (row - 1) * board->numColumns + column; }

  // Restores a drawn board as a saved game is restored, and lets it settle.
  bool setGrid(const std::vector<std::string>& rows) { return restore(snapshot(rows)); }
  bool restore(const engine::Json& snap) {
    board->initGameBoard(snap);
    const bool rested = settle();
    clearLog();
    return rested;
  }

  // The grid drawn back in the same notation, only as many rows as it has.
  std::vector<std::string> picture() const {
    std::vector<std::string> out;
    for (int r = 1; r <= board->numRows; ++r) {
      std::string line;
      for (int c = 1; c <= board->numColumns; ++c) {
        const CellPtr& cell = board->colorBoard.get(r, c);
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
  CellPtr at(int row, int column) const { return board->colorBoard.get(row, column); }

  // --- the player ------------------------------------------------------------

  // Content position of a place's centre.
  engine::Point screenOf(int row, int column) const {
    const engine::Point p = board->boardToScreen(row, column);
    return {board->xMin + p.x, board->yMin + p.y};
  }
  // Lifts a finger over the column (at the foot of the board, where only a
  // travelling shot passes): the board shoots when its gate is open.
  void shoot(int column) {
    const engine::Point p = screenOf(board->numRows, column);
    h.tap(p.x, p.y);
  }
  // The same with a given colour made current first.
  void shootColor(const std::string& color, int column) {
    board->changeColor(color);
    shoot(column);
  }
  // A tap on a cell's place (bonus and clock cells answer it).
  void tapCell(int row, int column) {
    const engine::Point p = screenOf(row, column);
    h.tap(p.x, p.y);
  }

  // --- time ------------------------------------------------------------------

  // Nothing moves and the board takes shots again (or the game is over).
  bool atRest() const {
    if (!(board->isOpenFire || board->isOver) || !board->isOpenBonus) return false;
    bool busy = false;
    board->colorBoard.visitCells([&](const CellPtr& cell) {
      auto object = ColorCell::of(*cell);
      if (!object || object->isAnimating() || cell->timerIceBlock.has_value()) busy = true;
    });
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

  // --- what the board said ------------------------------------------------------

  void clearLog() {
    events.clear();
    sounds.clear();
  }
  std::vector<engine::Json> eventsNamed(const std::string& name) const {
    std::vector<engine::Json> out;
    for (const auto& e : events)
      if (e.name == name) out.push_back(e.fields);
    return out;
  }
  std::vector<Scored> scores() const {
    std::vector<Scored> out;
    for (const auto& e : eventsNamed("onScore"))
      out.push_back({e.value("normal", 0), e.value("bonus", 0), e.value("combo", 0), e.value("total", 0)});
    return out;
  }
  int countEvents(const std::string& name) const { return static_cast<int>(eventsNamed(name).size()); }
  int countSounds(const std::string& name) const {
    int n = 0;
    for (const auto& s : sounds) n += s == name;
    return n;
  }

  // --- consistency -------------------------------------------------------------

  // Empty when the grid is sound: every column packed from row 1 and every
  // record at its own row and column. With `settled`, also every record has a
  // live display object and every live cell object on the board shows a record
  // of the grid (nothing orphaned).
  std::string gridFault(bool settled) const {
    const ColorBoard& grid = board->colorBoard;
    for (int c = 1; c <= grid.width(); ++c) {
      bool gap = false;
      for (int r = 1; r <= grid.height(); ++r) {
        const CellPtr& cell = grid.get(r, c);
        if (!cell) {
          gap = true;
          continue;
        }
        const std::string place = " at " + std::to_string(r) + "," + std::to_string(c);
        if (gap) return "column not packed" + place;
        if (cell->row != r || cell->column != c) return "record out of place" + place;
        if (settled && !ColorCell::of(*cell)) return "record without display object" + place;
      }
    }
    if (settled) {
      for (std::size_t i = 0; i < board->numChildren(); ++i) {
        auto cell = std::dynamic_pointer_cast<ColorCell>(board->child(i));
        if (!cell || cell->isDestroyed()) continue;
        const CellPtr& record = cell->dataCell();
        if (!record || !grid.contains(record->row, record->column) || grid.get(record->row, record->column) != record)
          return "display object without a record in the grid";
      }
    }
    return {};
  }

  std::shared_ptr<engine::Group> view;
  std::shared_ptr<GameBoard> board;
  std::vector<BoardEvent> events;
  std::vector<std::string> sounds;
};

}  // namespace tintara::coretest
