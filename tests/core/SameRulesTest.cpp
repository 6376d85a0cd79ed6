// The board and the model side by side: random drawn boards restored in both,
// then the same shots, taps and next-colour steps at the same times, each at
// rest, until a row would come. After every step both show the same grid,
// score, chain, shot colours and end. Kept while the board still runs its own
// copy of the rules.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <random>
#include <sstream>

#include "core/BoardFixture.h"
#include "model/Game.h"

namespace tintara {
namespace {

using coretest::BoardFixture;
using coretest::BoardSetup;
using model::Game;
using model::Ms;

constexpr int kColumns = 7;
constexpr int kRows = 10;
// The model's row timer pushes its first row at 16 s; the board here has none.
constexpr Ms kBeforeTheFirstRow = 15000;

// A board of 2 to 6 rows in random colours, with some bonus and clock cells
// and ice as the mode has them, and no group of three (the restore would
// remove it in both and prove little).
std::vector<std::string> randomRows(std::mt19937& rng, model::Mode mode) {
  auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); };
  const int height = pick(2, 6);
  std::vector<std::string> rows(static_cast<std::size_t>(height), std::string(kColumns, '.'));
  for (int r = 0; r < height; ++r)
    for (int c = 0; c < kColumns; ++c) {
      if (r > 0 && rows[static_cast<std::size_t>(r - 1)][static_cast<std::size_t>(c)] == '.') continue;
      if (r >= 2 && pick(1, 4) == 1) continue;
      char ch = "rgbop"[pick(0, 4)];
      if (mode == model::Mode::Super && pick(1, 14) == 1) ch = static_cast<char>(std::toupper(ch));
      if (mode != model::Mode::Classic && pick(1, 30) == 1) ch = 'x';
      rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] = ch;
    }
  return rows;
}

struct Side {
  std::string picture, colors;
  int score = 0, chain = 0;
  bool over = false;
  bool operator==(const Side&) const = default;
};

Side ofBoard(const BoardFixture& f) {
  Side s;
  for (const auto& line : f.picture()) s.picture += line + "/";
  s.colors = f.board->currentColor + f.board->nextColor + std::to_string(f.board->forcedCount);
  s.score = f.board->score;
  s.chain = f.board->chainCombo;
  s.over = f.board->isOver;
  return s;
}

Side ofModel(const Game& g) {
  Side s;
  const ColorBoard& grid = g.grid();
  for (int r = 1; r <= grid.height(); ++r) {
    for (int c = 1; c <= grid.width(); ++c) {
      const CellPtr& cell = grid.get(r, c);
      if (!cell) {
        s.picture += '.';
        continue;
      }
      const char ch = cell->color[0];
      s.picture += cell->bonus ? static_cast<char>(std::toupper(static_cast<unsigned char>(ch))) : ch;
    }
    s.picture += "/";
  }
  s.colors = g.currentColor() + g.nextColor() + std::to_string(g.forcedCount());
  // The board zeroes its score at the end; the model keeps it.
  s.score = g.isOver() ? 0 : g.score();
  s.chain = g.chain();
  s.over = g.isOver();
  return s;
}

std::string show(const Side& s) {
  std::ostringstream o;
  o << s.picture << " score " << s.score << " chain " << s.chain << " colours " << s.colors << (s.over ? " over" : "");
  return o.str();
}

class SideBySide {
 public:
  SideBySide(model::Mode mode, std::uint32_t seed)
      : f_(BoardSetup{std::string(model::modeName(mode)), kColumns, kRows, seed}), rng_(seed) {
    rows_ = randomRows(rng_, mode);
    const char* trace = std::getenv("SAME_RULES_TRACE");
    trace_ = trace && std::strtoul(trace, nullptr, 10) == seed;
    const engine::Json snap = f_.snapshot(rows_);
    start_ = f_.h.now();
    f_.board->initGameBoard(snap);
    model::Record record;
    record.board = snap;
    // The board's orange cells fall 3 ms a pixel, from their place down to 0.9 of the screen.
    const model::DropFall fall{3 * 0.9 * BoardFixture::kScreenHeight, 3 * f_.board->cellSize};
    game_ = std::make_unique<Game>(model::Config{mode, seed, kColumns, kRows, fall}, record);
  }

  // The first step at which the two differ, or "" when they never do.
  std::string run(int steps) {
    if (auto d = settle(); !d.empty()) return "after the restore: " + d;
    for (int step = 0; step < steps && !game_->isOver() && game_->now() < kBeforeTheFirstRow && !atTheSecond_;
         ++step) {
      step_.clear();
      ++steps_;
      const std::string what = act();
      if (auto d = settle(); !d.empty()) return "step " + std::to_string(step) + " (" + what + "): " + d;
    }
    return {};
  }

  const std::vector<std::string>& rows() const { return rows_; }
  // The game was cut short where two removals came exactly a second apart.
  bool cutAtTheSecond() const { return atTheSecond_; }
  int steps() const { return steps_; }

 private:
  Ms boardNow() const { return std::llround(f_.h.now() - start_); }

  std::string act() {
    auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); };
    const int roll = pick(1, 100);
    if (roll <= 12) {
      std::vector<std::pair<int, int>> special;
      game_->grid().visitCells([&](const CellPtr& c) {
        if (c->bonus || c->color == "x") special.emplace_back(c->row, c->column);
      });
      if (!special.empty()) {
        const auto [r, c] = special[static_cast<std::size_t>(pick(0, static_cast<int>(special.size()) - 1))];
        f_.tapCell(r, c);
        keep(game_->tapCell(r, c));
        return "tap " + std::to_string(r) + "," + std::to_string(c);
      }
    }
    if (roll <= 20) {
      f_.board->selectNextColor();
      keep(game_->tapNextColor());
      return "next colour";
    }
    const int column = pick(1, kColumns);
    f_.shoot(column);
    keep(game_->shoot(column));
    return "shot " + std::to_string(column);
  }

  // Both to rest at the same time; what differs then.
  std::string settle() {
    if (!f_.settle()) return "the board never came to rest";
    while (true) {
      if (boardNow() > game_->now()) keep(game_->advance(boardNow() - game_->now()));
      const bool modelAtRest = game_->isOver() || (game_->atRest() && game_->canShoot());
      if (modelAtRest) break;
      const auto due = game_->nextDue();
      if (!due) return "the model never came to rest";
      // The model is still busy (an effect that takes longer here): the board waits with it.
      keep(game_->advance(*due - game_->now()));
      while (boardNow() < game_->now()) f_.h.frames(1);
    }
    const Side board = ofBoard(f_), model = ofModel(*game_);
    if (board == model) return {};
    std::string told;
    for (const auto& o : step_) told += "\n      " + model::describe(o);
    return "board " + show(board) + "\n    model " + show(model) + told;
  }

  void keep(const model::Outcomes& out) {
    step_.insert(step_.end(), out.begin(), out.end());
    for (const auto& o : out) {
      if (!std::holds_alternative<model::RemovalStarted>(o.event)) continue;
      // The board counts frames in floating point: a removal exactly one second after the
      // last may count as less than a second there and draw a match sound the model does not.
      if (lastRemoval_ && o.at - *lastRemoval_ == model::timing::kComboWindow) atTheSecond_ = true;
      lastRemoval_ = o.at;
    }
    if (trace_)
      for (const auto& o : out)
        std::printf("%s\n", model::describe(o).c_str());
  }

  BoardFixture f_;
  std::mt19937 rng_;
  std::vector<std::string> rows_;
  double start_ = 0;
  std::unique_ptr<Game> game_;
  model::Outcomes step_;  // what the model gave in the current step
  std::optional<Ms> lastRemoval_;
  int steps_ = 0;
  bool atTheSecond_ = false;
  // SAME_RULES_TRACE=SEED prints what the model gave in that game.
  bool trace_ = false;
};

class SameRules : public ::testing::TestWithParam<std::tuple<model::Mode, int>> {};

TEST_P(SameRules, TheBoardAndTheModelPlayTheSameGame) {
  const auto [mode, block] = GetParam();
  constexpr int kSeedsPerBlock = 250;
  int differ = 0, cut = 0, steps = 0;
  std::ostringstream first;
  for (int i = 0; i < kSeedsPerBlock; ++i) {
    const auto seed = static_cast<std::uint32_t>(block * kSeedsPerBlock + i + 1);
    SideBySide pair(mode, seed);
    const std::string d = pair.run(40);
    cut += pair.cutAtTheSecond();
    steps += pair.steps();
    if (d.empty()) continue;
    if (++differ <= 3) {
      first << "\n  seed " << seed << " board";
      for (const auto& r : pair.rows()) first << " " << r;
      first << "\n    " << d;
    }
  }
  EXPECT_EQ(differ, 0) << differ << " of " << kSeedsPerBlock << " games differ; the first:" << first.str();
  // Most games play to their end; a few stop where the clocks' rounding would part them.
  EXPECT_LT(cut, kSeedsPerBlock / 10);
  std::cout << model::modeName(mode) << " block " << block << ": " << kSeedsPerBlock << " games, " << steps
            << " steps, " << cut << " cut short at a removal one second after the last, " << differ << " differ\n";
}

INSTANTIATE_TEST_SUITE_P(Modes, SameRules,
                         ::testing::Combine(::testing::Values(model::Mode::Classic, model::Mode::Super,
                                                              model::Mode::Frozen),
                                            ::testing::Values(0, 1, 2, 3)),
                         [](const auto& info) {
                           return std::string(model::modeName(std::get<0>(info.param))) + "_" +
                                  std::to_string(std::get<1>(info.param));
                         });

}  // namespace
}  // namespace tintara
