#pragma once
// One game of the rules, free of any screen: the grid, the shot colours, the
// score, the chain, levels, slow time, bonus, clock and ice cells, new rows
// and game over, with its own seeded generator, advanced on a game clock of
// whole milliseconds.
//
// Inputs are calls (shoot, tapCell, tapNextColor, pause, resume) taken at the
// current game time, and advance(ms), which moves the clock on. Each returns
// what happened, as typed outcomes in the order they happened, each stamped
// with its game time. The same inputs at the same game times give the same
// outcomes, however the time between them is cut into advance() calls:
// advance(a + b) gives what advance(a) then advance(b) give.
//
// Time runs only while the game is not paused: a paused game keeps its clock,
// its moves and removals where they are, and takes no input but resume().
//
// Rules are undone only by a new move: a row pushed while groups are being
// removed moves every cell to its new place, the removal never completes, and
// the check after the move finds the groups again, one chain step higher.
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "model/BoardRules.h"
#include "model/ColorBoard.h"
#include "model/Random.h"

namespace tintara::model {

// Game time in milliseconds.
using Ms = std::int64_t;

enum class Mode { Classic, Super, Frozen };
// "classic", "super", "frozen"; nullopt for any other name.
std::optional<Mode> modeFromName(std::string_view name);
std::string_view modeName(Mode mode);

// The durations of the rules. Each stands for an animation the board shows
// in the same time, so outcomes fall where the player sees them.
namespace timing {
inline constexpr Ms kMove = 150;            // every cell to its place
inline constexpr Ms kRemove = 200;          // a matched cell's removal
inline constexpr Ms kBonusFlight = 300;     // a group's cells fly into their new bonus cell
inline constexpr Ms kBonusStagger = 80;     // a bonus effect's cells start this far apart
inline constexpr Ms kBonusGrowShrink = 500; // then grow and shrink away
inline constexpr Ms kDropStagger = 15;      // the orange bonus: cells from the 11th on start this far apart
inline constexpr Ms kDropFall = 1500;       // and fall off the board
inline constexpr Ms kClockVanish = 400;     // a tapped clock cell vanishes
inline constexpr Ms kIceStep = 500;         // a cracked ice layer breaks away
inline constexpr Ms kComboWindow = 1000;    // the chain lasts this long after a check that found a group
inline constexpr Ms kSlowTime = 15000;      // slow time of one clock cell
inline constexpr Ms kRowTime = 16000;       // the row timer at level 1, normal speed
}  // namespace timing

// A place of the grid, row 1 at the top.
struct Place {
  int row = 0;
  int column = 0;
  bool operator==(const Place&) const = default;
};

// --- outcomes ------------------------------------------------------------------

// A shot leaves the foot of the board for its place; it lands when the move ends.
struct Shot {
  Place place;
  std::string color;
  bool operator==(const Shot&) const = default;
};
// The shot colour, the announced next one and the shots the purple bonus still forces.
struct Colors {
  std::string current;
  std::string next;
  int forced = 0;
  bool operator==(const Colors&) const = default;
};
// Every cell starts towards its place; the move ends timing::kMove later.
struct MoveStarted {
  bool operator==(const MoveStarted&) const = default;
};
// The shot has arrived at its place.
struct Landed {
  Place place;
  bool operator==(const Landed&) const = default;
};
// A check found groups: the chain after it, and the first member of the first group.
struct ChainStep {
  int chain = 0;
  Place at;
  bool operator==(const ChainStep&) const = default;
};
// The chain has run out (its window passed, a shot found nothing, slow time ended, the orange bonus).
struct ChainReset {
  bool operator==(const ChainReset&) const = default;
};
// A cell of a long chain has become a clock cell.
struct ClockMade {
  Place place;
  bool operator==(const ClockMade&) const = default;
};
// An ice layer cracked in a match (the cell stays); `layers` are left.
struct IceCracked {
  Place place;
  int layers = 0;
  bool operator==(const IceCracked&) const = default;
};
// timing::kIceStep after a crack: the layer has gone; 0 layers left is a plain cell.
struct IceSettled {
  Place place;
  int layers = 0;
  bool operator==(const IceSettled&) const = default;
};
// The groups a check is removing, in group order, each member in fill order;
// `bonusAt` is the member a group of five or more leaves as its bonus cell.
// `matchSound` is 1 or 2.
struct RemovalStarted {
  struct Group {
    std::vector<Place> cells;
    std::optional<Place> bonusAt;
    bool operator==(const Group&) const = default;
  };
  std::vector<Group> groups;
  int matchSound = 1;
  bool operator==(const RemovalStarted&) const = default;
};
// A new row cut a removal short: its cells stay and will be found again.
struct RemovalCancelled {
  bool operator==(const RemovalCancelled&) const = default;
};
// A group or a bonus effect has been scored; `total` is the new score.
struct Scored {
  std::vector<Place> cells;
  int size = 0;
  rules::Score score;
  int total = 0;
  bool operator==(const Scored& o) const {
    return cells == o.cells && size == o.size && score.normal == o.score.normal && score.bonus == o.score.bonus &&
           score.combo == o.score.combo && total == o.total;
  }
};
// The removed cells have left the grid and the columns have closed up.
struct CellsRemoved {
  bool operator==(const CellsRemoved&) const = default;
};
// A bonus cell is complete at its place, worth `bonus`.
struct BonusFormed {
  Place place;
  std::string color;
  int bonus = 0;
  bool operator==(const BonusFormed&) const = default;
};
// A tapped bonus cell takes `cells` in order; `sparkRow` is the highest row of the orange kind.
struct BonusTriggered {
  Place place;
  std::string color;
  std::vector<Place> cells;
  int sparkRow = 0;
  bool operator==(const BonusTriggered&) const = default;
};
// A tapped clock cell has left the grid; it vanishes over timing::kClockVanish.
struct ClockUsed {
  Place place;
  bool operator==(const ClockUsed&) const = default;
};
// A new row came in at the top. `colors` and `ice` by column; `pushedOut`
// holds the places (before the push) of cells that fell out of full columns.
struct RowPushed {
  std::vector<std::string> colors;
  std::vector<int> ice;
  std::vector<Place> pushedOut;
  bool operator==(const RowPushed&) const = default;
};
struct LevelReached {
  int level = 0;
  bool operator==(const LevelReached&) const = default;
};
struct SlowTimeStarted {
  int seconds = 0;
  bool operator==(const SlowTimeStarted&) const = default;
};
// The whole seconds of slow time left, once a second.
struct SlowTimeTick {
  int seconds = 0;
  bool operator==(const SlowTimeTick&) const = default;
};
struct SlowTimeEnded {
  bool operator==(const SlowTimeEnded&) const = default;
};
struct GameOver {
  int score = 0;
  bool operator==(const GameOver&) const = default;
};

using Event = std::variant<Shot, Colors, MoveStarted, Landed, ChainStep, ChainReset, ClockMade, IceCracked, IceSettled,
                           RemovalStarted, RemovalCancelled, Scored, CellsRemoved, BonusFormed, BonusTriggered,
                           ClockUsed, RowPushed, LevelReached, SlowTimeStarted, SlowTimeTick, SlowTimeEnded, GameOver>;

struct Outcome {
  Ms at = 0;
  Event event;
  bool operator==(const Outcome&) const = default;
};
using Outcomes = std::vector<Outcome>;

// One line of text for an outcome ("1150 Scored size 3 normal 30 bonus 0 combo 0 total 30"),
// for logs, test messages and comparing games.
std::string describe(const Outcome& outcome);

// --- inputs and the saved record --------------------------------------------------

struct Input {
  enum class Kind { Shoot, TapCell, TapNextColor, Pause, Resume };
  Ms at = 0;
  Kind kind = Kind::Shoot;
  int row = 0;     // TapCell
  int column = 0;  // Shoot, TapCell
  bool operator==(const Input&) const = default;
};

// What a saved game stores, field for field.
struct Record {
  int level = 1;
  int score = 0;
  double progress = 1.0;  // of the row timer, 1 full
  std::string color = "r";
  int slowTime = 0;  // seconds left; 0 for none
  nlohmann::json board = nlohmann::json::object();  // the grid snapshot (ColorBoard::getData)
};

// How long the orange bonus's cells take to fall off the board, by the row a
// cell falls from: fromTop - perRow x (row - 0.5) ms, none below 0. The board's
// geometry sets it (3 ms a pixel, from the cell down to 0.9 of the screen's
// height); a game without one gives every cell timing::kDropFall.
struct DropFall {
  double fromTop = 0;
  double perRow = 0;
};

struct Config {
  Mode mode = Mode::Super;
  std::uint32_t seed = 1;
  int columns = 7;
  int rows = 10;
  std::optional<DropFall> dropFall = std::nullopt;
};

class Game {
 public:
  // A new game (two rows pushed, the first check under way), or the saved one
  // resumed. The generator is seeded with config.seed either way.
  explicit Game(const Config& config, const std::optional<Record>& saved = std::nullopt);
  // The records of the grid are its own: a game is moved, or cloned whole.
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;
  Game(Game&&) = default;
  Game& operator=(Game&&) = default;
  // An independent copy at the same moment (its grid, removals, effects and
  // generator), which plays on exactly as this one would; for looking ahead.
  Game clone() const;

  // What the start of the game gave (its first rows, a resumed slow time).
  const Outcomes& opening() const { return opening_; }

  // Shoots the current colour into the column (1..columns). Nothing happens
  // unless the fire gate is open and the board not full.
  Outcomes shoot(int column);
  // Taps the cell at the place: a bonus cell sets off its effect, a clock
  // cell starts slow time; nothing else does anything.
  Outcomes tapCell(int row, int column);
  // Steps the announced next colour through the palette (not while a colour is forced).
  Outcomes tapNextColor();
  // Stops and starts the game clock.
  Outcomes pause();
  Outcomes resume();
  // Moves the game clock on by ms (nothing while paused or over; ms < 0 counts as 0).
  Outcomes advance(Ms ms);
  // Runs one recorded input at the current time.
  Outcomes apply(const Input& input);

  // Every input given, with its game time, in order (those that did nothing too).
  const std::vector<Input>& inputs() const { return inputs_; }

  // The saved game's record, and this game replaced by one resumed from a
  // record: the generator seeded afresh, the clock and the inputs from 0.
  Record snapshot() const;
  void restore(const Record& record, std::uint32_t seed);

  // State.
  const Config& config() const { return config_; }
  Ms now() const { return now_; }
  const ColorBoard& grid() const { return grid_; }
  int score() const { return score_; }
  int level() const { return level_; }
  int chain() const { return chain_; }
  const std::string& currentColor() const { return current_; }
  const std::string& nextColor() const { return next_; }
  int forcedCount() const { return forcedCount_; }
  // Whole seconds of slow time left; 0 when none runs.
  int slowTime() const;
  // The row timer's fill, 1 full to 0 empty.
  double rowProgress() const;
  // The row timer's speed factor (by level) and its scale (0.25 in slow time).
  double rowSpeed() const;
  double rowSpeedScale() const;
  bool isPaused() const { return paused_; }
  bool isOver() const { return over_; }
  // A shot or a tap would be taken now.
  bool canShoot() const;
  // Nothing is moving, being removed or pending but the timers: the game waits for the player.
  bool atRest() const;
  // A time at which something is due (a move, a removal, a row...), if any.
  std::optional<Ms> nextDue() const;

 private:
  enum class Act { MoveDone, GroupDone, PassDone, EffectDone, ClockVanished, IceStep, ComboExpired, SlowTick, RowDue };
  struct Action {
    Ms due = 0;
    std::uint64_t seq = 0;
    Act act = Act::MoveDone;
    int pass = 0;   // the removal pass (GroupDone, PassDone)
    int index = 0;  // the group (GroupDone)
    CellPtr cell;   // IceStep
  };
  enum class AfterMove { Check, CheckShot };
  struct PassGroup {
    std::vector<CellPtr> cells;
    int size = 0;
    CellPtr bonus;  // the cell left as the bonus cell
    std::string color;
  };
  struct Pass {
    int id = 0;
    std::vector<PassGroup> groups;
  };
  struct Effect {
    std::vector<CellPtr> cells;
    bool purple = false;
  };
  // A countdown that holds while its game part is held; `rate` units of `left` go each ms.
  struct Countdown {
    bool running = false;  // started and not yet out
    std::int64_t left = 0;
    int rate = 1;
    Ms since = 0;  // left was counted at this time
    bool scheduled = false;
  };

  void newGame();
  void log(Input input);
  void emit(Event event);
  void schedule(Ms due, Act act, int pass = 0, int index = 0, CellPtr cell = nullptr);
  void unschedule(Act act);
  void fire(const Action& action);
  void startMove(AfterMove then);
  void check(const CellPtr& dropped);
  void startRemoval(std::vector<CellGroup> groups, const CellPtr& dropped);
  void groupDone(int index);
  void finishPass();
  void cancelPass();
  void score(int size, bool bonusRemoval, const std::vector<Place>& cells);
  void makeClock(CellGroup& group);
  void crackIce(std::vector<CellGroup>& groups);
  void pushRow();
  void triggerBonus(const CellPtr& cell);
  void finishEffect();
  void useClock(const CellPtr& cell);
  void startSlowTime(int seconds);
  void endSlowTime();
  void gameOver();
  void resetChain();
  std::string randomColor();
  bool standsInGrid(const CellPtr& cell) const;
  void removeFromGrid(const std::vector<CellPtr>& cells);

  // The countdowns: the row timer, slow time, the chain's window.
  void settle(Countdown& c) const;
  void sync();  // runs or holds each countdown as the game's state asks
  void syncOne(Countdown& c, bool run, Act act);
  Ms dueOf(const Countdown& c, Act act) const;
  int rowRate() const;

  Config config_;
  RandomEngine engine_;
  ColorBoard grid_;
  Ms now_ = 0;
  bool paused_ = false;
  bool over_ = false;
  bool enableBonus_ = false;
  bool enableNoel_ = false;

  std::string current_ = "r";
  std::string next_;
  std::string cursor_;
  std::string forcedColor_;
  int forcedCount_ = 0;
  CellPtr shotInFlight_;

  int score_ = 0;
  int level_ = 1;
  int chain_ = 0;
  int slowCondition_ = 5;
  bool comboBonus_ = false;
  bool isOpenFire_ = false;
  bool isOpenBonus_ = true;
  bool reopenBonus_ = false;
  int checksSinceShot_ = 0;
  std::optional<Ms> lastMatch_;

  int busy_ = 0;  // removal passes, bonus effects and clock cells under way
  std::optional<Pass> pass_;
  int nextPassId_ = 0;
  bool forming_ = false;  // a bonus cell is forming: rows and slow time wait
  std::optional<Effect> effect_;
  AfterMove afterMove_ = AfterMove::Check;

  Countdown row_;
  Countdown slow_;
  Countdown combo_;
  int slowSeconds_ = 0;

  std::vector<Action> actions_;
  std::uint64_t seq_ = 0;
  std::vector<Input> inputs_;
  Outcomes* out_ = nullptr;
  Outcomes opening_;
  CellPtr dropped_;
};

// What a game gives when it is played from recorded inputs: it advances to each
// input's time in one step and applies it (inputs earlier than the game's
// time are applied at once).
Outcomes replay(Game& game, const std::vector<Input>& inputs);

}  // namespace tintara::model
