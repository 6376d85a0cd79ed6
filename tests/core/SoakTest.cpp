// A seeded random player plays many whole games on the headless engine, with
// a running timer bar pushing rows at a high speed, and the board's
// invariants are checked after every frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/BoardFixture.h"
#include "core/MyTimer.h"
#include "core/TimerBar.h"

namespace tintara {
namespace {

using coretest::BoardFixture;
using coretest::BoardSetup;

constexpr double kFrame = 1000.0 / 60;
// The fire gate may stay shut this long (bonus falls and cascades included).
constexpr double kGateLimitMs = 20000;
// A record at rest may stay locked this long (the ice step takes 500 ms).
constexpr double kLockLimitMs = 1000;

struct Mode {
  std::string name;
  bool bonus;
  bool ice;
};
void PrintTo(const Mode& mode, std::ostream* out) { *out << mode.name; }

// How the game is paced and how the player plays it.
struct Style {
  double barSpeedLow = 4, barSpeedHigh = 10;
  double shotChance = 0.05;   // per frame, when no finger is down
  double otherChance = 0.02;  // each of: pick the next colour, tap a special cell
  double aimedShare = 0.8;    // of the shots, aimed where the colour matches most
  // The player shoots only through an open fire gate, where the shot makes the largest
  // group, and picks the next colour that has the best place waiting.
  bool careful = false;
  int carefulRows = 0;
  // A game that has not ended by then is cut off (and reported).
  double gameLimitMs = 5 * 60 * 1000;
};
// Rows every 8 to 16 seconds and a careful player: games that run past 50 rows.
const Style kLongGame{1, 2, 0.05, 0.004, 0.97, true, 60, 60 * 60 * 1000};

// What one game leaves behind.
struct GameResult {
  bool ended = false;  // by "gameOver"
  int shots = 0;
  int rows = 0;
  int bonusTaps = 0;
  int clockTaps = 0;
  int icedCells = 0;  // arrived with ice on new rows
  int scores = 0;
  double playedMs = 0;
  std::vector<std::string> failures;
};

class SoakGame {
 public:
  SoakGame(BoardFixture& f, const Mode& mode, std::uint32_t seed, const Style& style = {})
      : f_(f), h_(f.h), mode_(mode), style_(style), seed_(seed), player_(seed * 2654435761u + 17) {}

  // With a time, the player leaves the game then, whatever is in flight (the
  // scene is left or the game retried): everything must end quietly.
  GameResult play(std::optional<double> abandonAtMs = std::nullopt) {
    setUp();
    while (!result_.ended && !stuck_ && result_.playedMs < style_.gameLimitMs) {
      if (abandonAtMs && result_.playedMs >= *abandonAtMs) {
        tearDown();
        return result_;
      }
      act();
      h_.frames(1);
      result_.playedMs += kFrame;
      ++frame_;
      check();
    }
    if (!result_.ended && !stuck_) fail("no game over within the time limit");
    // The scene would now show its result popup; the board must come to rest quietly.
    if (result_.ended) {
      for (int i = 0; i < 60; ++i) {
        h_.frames(1);
        ++frame_;
        checkGrid();
      }
    }
    tearDown();
    return result_;
  }

 private:
  void setUp() {
    // Seven columns and eight rows, as on a small phone.
    f_.newBoard(BoardSetup{mode_.name, 7, 8, seed_});
    board_ = f_.board;

    bar_ = TimerBar::create();
    h_->stage().root().insert(bar_);
    bar_->setPosition(BoardFixture::kScreenWidth / 2.0, 60);
    bar_->setSpeed(std::uniform_real_distribution<double>(style_.barSpeedLow, style_.barSpeedHigh)(player_));
    bar_->addEventListener("onTick", [this](const engine::Event&) {
      ++result_.rows;
      trace("new row");
      board_->createRandomCells();
      for (int c = 1; c <= board_->numColumns; ++c) {
        const CellPtr cell = board_->colorBoard.get(1, c);
        if (cell && cell->isBlocked) ++result_.icedCells;
      }
    });

    auto on = [this](const char* name, std::function<void(const engine::Event&)> fn) {
      board_->addEventListener(name, [this, name, fn = std::move(fn)](const engine::Event& e) {
        if (std::string(name) != "nextColor") trace(std::string(name) + " " + e.fields.dump());
        fn(e);
      });
    };
    on("onScore", [this](const engine::Event& e) {
      ++result_.scores;
      lastTotal_ = e.fields.at("total").get<int>();
      // A group of n scores 10 x (2n - 3) as normal points; bonus effects score as bonus.
      if (e.fields.at("bonus").get<int>() == 0) scoredCells_ += (e.fields.at("normal").get<int>() + 30) / 20;
    });
    // A forming bonus scores its whole group; the cells that fly into it are not lit.
    on("getBonus", [this](const engine::Event& e) { scoredCells_ -= e.fields.at("bonus").get<int>(); });
    on("gameOver", [this](const engine::Event& e) {
      if (result_.ended) {
        fail("a second gameOver (score " + e.fields.at("score").dump() + ") " +
             std::to_string(std::lround((frame_ - overFrame_) * kFrame)) + " ms after the first");
        return;
      }
      result_.ended = true;
      overFrame_ = frame_;
      if (board_->colorBoard.getBoardHeight() < board_->numRows) fail("gameOver while no column is full");
      bar_->stop();
      if (slowTimer_) slowTimer_->stop();
      if (e.fields.at("score").get<int>() != lastTotal_)
        fail("gameOver score " + e.fields.at("score").dump() + " but the last total was " + std::to_string(lastTotal_));
    });
    for (const char* pause : {"onPause", "startGetBonus"}) on(pause, [this](const engine::Event&) { bar_->pause(); });
    for (const char* resume : {"onResume", "getBonus"}) on(resume, [this](const engine::Event&) { bar_->resume(); });
    on("onSlow", [this](const engine::Event&) { startSlowTime(); });

    f_.startGame();
    board_->setScore(0);
    bar_->start();
  }

  void startSlowTime() {
    if (slowTimer_) slowTimer_->stop();
    slowTimer_ = std::make_unique<MyTimer>(MyTimerParams{"slowTimer", 15000, 0});
    slowTimer_->addEventListener("onComplete", [this](const engine::Event&) {
      bar_->setSpeedScale(1);
      board_->setComboBonus(false);
      board_->resetCombo();
    });
    bar_->setSpeedScale(0.25);
    slowTimer_->start();
  }

  void tearDown() {
    if (slowTimer_) slowTimer_->stop();
    slowTimer_.reset();
    board_->removeSelf();
    bar_->removeSelf();
    std::weak_ptr<GameBoard> weakBoard = board_;
    board_.reset();
    f_.board.reset();
    f_.clearLog();
    bar_.reset();
    // Whatever the board left running must end quietly without it.
    h_.advance(3000);
    if (!weakBoard.expired()) fail("the board outlives its game");
  }

  double chance() { return std::uniform_real_distribution<double>(0, 1)(player_); }
  int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(player_); }

  engine::Point onScreen(double x, double y) const { return board_->localToContent(x, y); }

  void act() {
    if (touching_) {
      // A finger on the board slides and lifts after a few frames.
      if (--touchFrames_ > 0) {
        touchX_ = onScreen(board_->boardToScreen(1, pick(1, board_->numColumns)).x, 0).x;
        h_.touch(engine::TouchPhase::Moved, touchX_, touchY_);
      } else {
        touching_ = false;
        ++result_.shots;
        trace("release at column " + std::to_string(board_->screenToBoard(touchX_, touchY_).second));
        h_.touch(engine::TouchPhase::Ended, touchX_, touchY_);
      }
      return;
    }
    const double roll = chance();
    if (style_.careful && roll < style_.shotChance) {
      carefulShot();
    } else if (roll < style_.shotChance) {
      const int column = chance() < style_.aimedShare ? aimedColumn() : pick(1, board_->numColumns);
      const engine::Point p = board_->boardToScreen(pick(1, board_->numRows), column);
      const engine::Point s = onScreen(p.x, p.y);
      touchX_ = s.x;
      touchY_ = s.y;
      if (chance() < 0.7) {
        ++result_.shots;
        trace("tap at column " + std::to_string(column));
        h_.tap(touchX_, touchY_);
      } else {
        touching_ = true;
        touchFrames_ = pick(1, 6);
        h_.touch(engine::TouchPhase::Began, touchX_, touchY_);
      }
    } else if (roll < style_.shotChance + style_.otherChance) {
      trace("next colour");
      board_->selectNextColor();
    } else if (roll < style_.shotChance + 2 * style_.otherChance) {
      tapSpecialCell();
    }
  }

  // Where a shot of `color` does most: the column and the size of the group it would join
  // (0 when the board has no room).
  std::pair<int, int> bestLanding(const std::string& color, int skipColumn = 0) {
    const ColorBoard& grid = board_->colorBoard;
    int bestColumn = 0, bestScore = -1000, bestSize = 0;
    for (int c = 1; c <= grid.width(); ++c) {
      const auto r = grid.getRowForNewCell(c);
      if (!r || c == skipColumn) continue;
      CellGroup group;
      for (auto [nr, nc] : {std::pair{*r - 1, c}, std::pair{*r, c - 1}, std::pair{*r, c + 1}}) {
        if (nr < 1 || nc < 1 || nr > grid.height() || nc > grid.width()) continue;
        const CellPtr& cell = grid.get(nr, nc);
        if (cell && cell->color == color && !cell->bonus && !cell->locked && !group.contains(cell))
          grid.findCellsWithColor(nr, nc, color, group);
      }
      const int size = static_cast<int>(group.size()) + 1;
      // A group of three or more first, then a pair low on the board.
      const int score = size >= 3 ? 100 + size : size * 10 - *r;
      if (score > bestScore) {
        bestScore = score;
        bestColumn = c;
        bestSize = size;
      }
    }
    return {bestColumn, bestSize};
  }

  void carefulShot() {
    if (!board_->isOpenFire || board_->colorBoard.getBoardHeight() >= board_->numRows) return;
    auto [column, size] = bestLanding(board_->currentColor);
    // Now and then a careless shot; past its rows the player tires, so that games end.
    if (chance() >= (result_.rows < style_.carefulRows ? style_.aimedShare : 0.3)) {
      column = pick(1, board_->numColumns);
      size = 0;
    }
    if (column == 0) return;
    // The next colour where it would do most, beside the column this shot changes.
    std::string bestNext = board_->nextColor;
    int bestNextSize = 0;
    for (const char* c : {"r", "g", "b", "o", "p"}) {
      const int s = bestLanding(c, column).second;
      if (s > bestNextSize) {
        bestNextSize = s;
        bestNext = c;
      }
    }
    for (int i = 0; i < 5 && board_->nextColor != bestNext; ++i) board_->selectNextColor();
    const engine::Point p = board_->boardToScreen(1, column);
    const engine::Point at = onScreen(p.x, p.y);
    ++result_.shots;
    trace("careful shot at column " + std::to_string(column) + " joining " + std::to_string(size));
    h_.tap(at.x, at.y);
  }

  // The column where the shot lands beside the most cells of its colour.
  int aimedColumn() {
    const ColorBoard& grid = board_->colorBoard;
    const std::string& color = board_->currentColor;
    auto same = [&](int r, int c) {
      if (r < 1 || c < 1 || r > grid.height() || c > grid.width()) return 0;
      const CellPtr cell = grid.get(r, c);
      return cell && !cell->bonus && cell->color == color ? 1 : 0;
    };
    int best = pick(1, grid.width()), bestScore = -1;
    for (int c = 1; c <= grid.width(); ++c) {
      const int r = grid.getColumnHeight(c) + 1;
      if (r > grid.height()) continue;
      const int score = 2 * same(r - 1, c) + same(r, c - 1) + same(r, c + 1) + pick(0, 1);
      if (score > bestScore) {
        best = c;
        bestScore = score;
      }
    }
    return best;
  }

  void tapSpecialCell() {
    std::vector<CellPtr> special;
    board_->colorBoard.visitCells([&](const CellPtr& c) {
      if (c->bonus || c->color == "x") special.push_back(c);
    });
    if (special.empty()) return;
    const CellPtr& cell = special[static_cast<std::size_t>(pick(0, static_cast<int>(special.size()) - 1))];
    auto object = ColorCell::of(*cell);
    if (!object) return;
    (cell->bonus ? result_.bonusTaps : result_.clockTaps)++;
    trace(std::string(cell->bonus ? "bonus" : "clock") + " tap at " + std::to_string(cell->row) + "," +
          std::to_string(cell->column));
    const engine::Point s = onScreen(object->x(), object->y());
    h_.tap(s.x, s.y);
  }

  // The last things that happened, for the failure report.
  void trace(const std::string& what) {
    recent_.push_back(std::to_string(std::lround(frame_ * kFrame)) + " " + what);
    if (recent_.size() > 12) recent_.erase(recent_.begin());
  }

  // The first failure of each kind in a game is kept (the kind is the text
  // before any place in it); the game plays on to find the others.
  void fail(const std::string& what) {
    const std::string kind = what.substr(0, what.find_first_of("0123456789"));
    if (!kinds_.insert(kind).second) return;
    std::ostringstream out;
    out << "mode " << mode_.name << " seed " << seed_ << " frame " << frame_ << " (" << std::lround(frame_ * kFrame)
        << " ms): " << what << "\n    after:";
    for (const auto& r : recent_) out << " [" << r << "]";
    result_.failures.push_back(out.str());
  }

  // The grid: packed columns, records that know their place.
  void checkGrid() {
    if (const std::string fault = f_.gridFault(false); !fault.empty()) fail(fault);
  }

  // Cells seen in a removing animation (lit, faded or scaled) must go; one
  // that shows its plain look again had its removal cut short.
  void watchRemovals() {
    for (std::size_t i = 0; i < board_->numChildren(); ++i) {
      auto cell = std::dynamic_pointer_cast<ColorCell>(board_->child(i));
      if (!cell || cell->isDestroyed() || !cell->dataCell()) continue;
      const bool removing = cell->displayState() == "active" || cell->alpha() < 1 || cell->xScale() != 1;
      const CellPtr& record = cell->dataCell();
      if (cell->displayState() == "active") litCells_.insert(record);
      if (removing) {
        dying_.insert(record);
      } else if (dying_.erase(record)) {
        fail("the removal of the cell at " + std::to_string(record->row) + "," + std::to_string(record->column) +
             " was cut short and it is back in play");
      }
    }
  }

  void check() {
    checkGrid();
    watchRemovals();
    if (!result_.ended && board_->score != lastTotal_)
      fail("score " + std::to_string(board_->score) + " but the last onScore total was " + std::to_string(lastTotal_));

    // The fire gate opens again after every pass.
    gateShutMs_ = board_->isOpenFire ? 0 : gateShutMs_ + kFrame;
    if (!result_.ended && gateShutMs_ > kGateLimitMs) {
      fail("the fire gate has stayed shut since a pass began");
      stuck_ = true;
    }
    // Nor may it stay shut once nothing is left to run (a pass that lost its end).
    bool busy = h_->transition().activeCount() != 0;
    board_->colorBoard.visitCells([&](const CellPtr& cell) {
      auto object = ColorCell::of(*cell);
      if ((object && object->isAnimating()) || cell->timerIceBlock.has_value()) busy = true;
    });
    idleShutFrames_ = board_->isOpenFire || busy || result_.ended ? 0 : idleShutFrames_ + 1;
    if (idleShutFrames_ > 2) fail("the fire gate is shut while nothing runs");
    // A board that cannot take a shot for this long will not end its game.
    if (idleShutFrames_ > 600) stuck_ = true;

    // At rest every record shows, in its place, and nothing is orphaned.
    if (!f_.atRest() || h_->transition().activeCount() != 0) {
      lockedAtRestMs_ = 0;
      return;
    }
    if (const std::string fault = f_.gridFault(true); !fault.empty()) fail(fault + " at rest");
    // Every group lit for removal has been scored, once.
    const long lit = static_cast<long>(litCells_.size());
    if (lit != scoredCells_)
      fail("cells lit for removal: " + std::to_string(lit) + ", cells scored: " + std::to_string(scoredCells_));
    bool anyLocked = false;
    board_->colorBoard.visitCells([&](const CellPtr& cell) {
      auto object = ColorCell::of(*cell);
      if (!object) return;
      const std::string at = std::to_string(cell->row) + "," + std::to_string(cell->column);
      const engine::Point p = board_->boardToScreen(cell->row, cell->column);
      if (std::abs(object->x() - p.x) > 1e-6 || std::abs(object->y() - p.y) > 1e-6)
        fail("display object of " + at + " rests away from its place");
      if (cell->locked) anyLocked = true;
    });
    lockedAtRestMs_ = anyLocked ? lockedAtRestMs_ + kFrame : 0;
    if (lockedAtRestMs_ > kLockLimitMs) fail("a record stays locked at rest");
  }

  BoardFixture& f_;
  engine::HeadlessEngine& h_;
  Mode mode_;
  Style style_;
  std::uint32_t seed_;
  std::mt19937 player_;
  std::shared_ptr<GameBoard> board_;
  std::shared_ptr<TimerBar> bar_;
  std::unique_ptr<MyTimer> slowTimer_;
  GameResult result_;
  long frame_ = 0;
  long overFrame_ = 0;
  std::vector<std::string> recent_;
  std::set<CellPtr> dying_;
  std::set<std::string> kinds_;
  std::set<CellPtr> litCells_;
  long scoredCells_ = 0;
  int lastTotal_ = 0;
  double gateShutMs_ = 0;
  int idleShutFrames_ = 0;
  bool stuck_ = false;  // the game cannot go on; it is left
  double lockedAtRestMs_ = 0;
  bool touching_ = false;
  int touchFrames_ = 0;
  double touchX_ = 0, touchY_ = 0;
};

// Each game runs on an engine of its own, its clock starting at 0, so that a
// seed replays the same game alone (TINTARA_SOAK_SEED) as within the run.
GameResult playGame(const Mode& mode, std::uint32_t seed, std::optional<double> abandonAtMs = std::nullopt,
                    const Style& style = {}) {
  BoardFixture f(BoardSetup{mode.name, 7, 8, seed});
  return SoakGame(f, mode, seed, style).play(abandonAtMs);
}

// TINTARA_SOAK_GAMES and TINTARA_SOAK_LONG_GAMES set the games per mode (`make soak`
// plays 1,000), TINTARA_SOAK_SEED the first seed.
int envCount(const char* name, int fallback) {
  const char* s = std::getenv(name);
  return s && *s ? std::max(0, std::atoi(s)) : fallback;
}
std::uint32_t firstSeed() {
  const char* s = std::getenv("TINTARA_SOAK_SEED");
  return s && *s ? static_cast<std::uint32_t>(std::strtoul(s, nullptr, 10)) : 1;
}

struct Totals {
  GameResult sum;
  int games = 0;
  int ended = 0;
  int mostRows = 0;
  std::vector<std::string> failures;
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();

  void add(const GameResult& r) {
    ++games;
    ended += r.ended || !r.failures.empty() ? 1 : 0;  // a failed game has said why it did not end
    sum.shots += r.shots;
    sum.rows += r.rows;
    sum.bonusTaps += r.bonusTaps;
    sum.clockTaps += r.clockTaps;
    sum.icedCells += r.icedCells;
    sum.scores += r.scores;
    sum.playedMs += r.playedMs;
    mostRows = std::max(mostRows, r.rows);
    failures.insert(failures.end(), r.failures.begin(), r.failures.end());
  }
  std::string faults() const {
    std::ostringstream all;
    for (const auto& f : failures) all << "\n  " << f;
    return all.str();
  }
  void print(const std::string& what) const {
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::cout << what << ": " << ended << " games, " << sum.shots << " shots, " << sum.rows << " rows (at most "
              << mostRows << " in a game), " << sum.bonusTaps << " bonus taps, " << sum.clockTaps << " clock taps, "
              << sum.icedCells << " iced cells, " << sum.scores << " scores, " << std::lround(sum.playedMs / 1000)
              << " s played in " << std::lround(seconds) << " s, " << failures.size() << " faults\n";
  }
};

class SoakTest : public ::testing::TestWithParam<Mode> {};

TEST_P(SoakTest, RandomPlayerKeepsTheBoardConsistent) {
  const Mode& mode = GetParam();
  const int games = envCount("TINTARA_SOAK_GAMES", 100);
  const std::uint32_t first = firstSeed();
  Totals total;
  for (int g = 0; g < games; ++g) total.add(playGame(mode, first + static_cast<std::uint32_t>(g)));
  const GameResult whole = total.sum;
  const int ended = total.ended;
  // Games left in the middle, one frame apart, so that every kind of animation
  // and delayed call is sometimes in flight when its board goes.
  for (int g = 0; g < std::max(1, games / 5); ++g) {
    GameResult r = playGame(mode, first + 1000 + static_cast<std::uint32_t>(g), 2000 + g % 20 * 250 + g % 20 * kFrame / 7);
    total.failures.insert(total.failures.end(), r.failures.begin(), r.failures.end());
  }
  EXPECT_TRUE(total.failures.empty()) << total.failures.size() << " invariant failures:" << total.faults();
  EXPECT_EQ(ended, games) << "every game ends by game over";
  EXPECT_GT(whole.scores, games) << "the player must actually score";
  if (mode.bonus || mode.ice) {
    EXPECT_GT(whole.clockTaps, 0) << "clock cells must come up and be tapped";
  }
  if (mode.bonus) {
    EXPECT_GT(whole.bonusTaps, 0) << "bonus cells must come up and be tapped";
  }
  EXPECT_EQ(whole.icedCells > 0, mode.ice) << "ice comes on new rows in frozen only";
  total.print(mode.name);
}

// Slow rows and a careful player: the board lives through many rows, slow times and
// bonus chains, and stays consistent all the way.
TEST_P(SoakTest, LongGamesStayConsistent) {
  const Mode& mode = GetParam();
  const int games = envCount("TINTARA_SOAK_LONG_GAMES", 2);
  const std::uint32_t first = firstSeed();
  Totals total;
  for (int g = 0; g < games; ++g) total.add(playGame(mode, first + static_cast<std::uint32_t>(g), std::nullopt, kLongGame));
  EXPECT_TRUE(total.failures.empty()) << total.failures.size() << " invariant failures:" << total.faults();
  EXPECT_EQ(total.ended, games) << "every game ends by game over";
  // One seed replayed alone may end early; a run of them must go the distance.
  if (games >= 2) {
    EXPECT_GT(total.mostRows, 50) << "long games must run past 50 rows";
  }
  total.print(mode.name + " long");
}

INSTANTIATE_TEST_SUITE_P(Modes, SoakTest,
                         ::testing::Values(Mode{"classic", false, false}, Mode{"super", true, false},
                                           Mode{"frozen", false, true}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace tintara
