/*
 * Plays the game as a queue of dated actions: advance() takes the due ones in order of time and
 * queue number, fire() carries each out, and sync() then starts or holds the row timer, slow time
 * and chain window. A move ends in check(), which either starts a removal pass, whose end starts
 * the next move, or finds nothing and opens the fire gate. Bonus effects and clock cells close
 * that gate and come back to the same move and check. While a public call or the constructor runs,
 * out_ points at its outcome list and emit() appends there.
 */
#include "model/Game.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <unordered_map>

#include "model/BonusPatterns.h"
#include "model/Colors.h"
#include "model/Levels.h"
#include "model/RowSearch.h"

namespace tintara::model {

namespace {

// The row timer counts in twentieths of a millisecond at level 1: level n
// runs at (4 + n) / 5 of that and slow time at a quarter, so every rate is whole.
constexpr std::int64_t kRowUnits = timing::kRowTime * 20;
constexpr int kSlowSeconds = static_cast<int>(timing::kSlowTime / 1000);

Place placeOf(const CellPtr& cell) { return {cell->row, cell->column}; }

std::vector<Place> placesOf(const std::vector<CellPtr>& cells) {
  std::vector<Place> out;
  out.reserve(cells.size());
  for (const auto& cell : cells) out.push_back(placeOf(cell));
  return out;
}

// The cell must be in the group, as the result of find is erased untested. Pass a copy of the
// pointer, not a reference into group.cells: the first erase shifts the elements, and the second
// line would then drop the wrong member.
void eraseMember(CellGroup& group, const CellPtr& cell) {
  group.cells.erase(std::find(group.cells.begin(), group.cells.end(), cell));
  group.members.erase(cell.get());
}

}  // namespace

std::optional<Mode> modeFromName(std::string_view name) {
  if (name == "classic") return Mode::Classic;
  if (name == "super") return Mode::Super;
  if (name == "frozen") return Mode::Frozen;
  return std::nullopt;
}

std::string_view modeName(Mode mode) {
  switch (mode) {
    case Mode::Classic:
      return "classic";
    case Mode::Super:
      return "super";
    case Mode::Frozen:
      return "frozen";
  }
  return "super";
}

// --- construction ------------------------------------------------------------------

Game::Game(const Config& config, const std::optional<Record>& saved)
    : config_(config),
      engine_(config.seed),
      grid_(std::max(0, config.columns), std::max(0, config.rows)),
      enableBonus_(config.mode == Mode::Super),
      enableNoel_(config.mode == Mode::Frozen) {
  // Whatever the constructor emits lands in opening_. The pointer is cleared at the end because a
  // moved game would otherwise carry an address inside the old object.
  out_ = &opening_;
  // The announced colour and the cursor of the next-colour cell, as a fresh board draws them.
  next_ = randomColor();
  // Both draws are made for saved games too and come before any row is chosen, so changing their
  // order changes what a seed gives.
  cursor_ = randomColor();
  row_.left = kRowUnits;
  row_.rate = rowRate();
  if (saved) {
    const Record& r = *saved;
    grid_.setData(r.board);
    grid_.visitCells([&](const CellPtr& cell) {
      // A clock cell already on the saved board counts as the one clock allowed at a time, so
      // check() makes no other until comboBonus_ is cleared.
      if (enableBonus_ || enableNoel_) {
        if (cell->color == clockColor) comboBonus_ = true;
      }
    });
    // The record holds no running move or removal, so a resumed game starts with a move and a
    // check, which finds any standing groups again.
    startMove(AfterMove::Check);
    score_ = r.score;
    level_ = std::max(1, r.level);
    // A progress that is not finite counts as a full bar and others are held to 0..1; 0.25 gives
    // 80000 of the 320000 units.
    const double progress = std::isfinite(r.progress) ? std::clamp(r.progress, 0.0, 1.0) : 1.0;
    row_.left = std::llround(progress * static_cast<double>(kRowUnits));
    if (isPaletteColor(r.color)) current_ = r.color;
    row_.rate = rowRate();
    row_.running = true;
    // A saved slow time is only ever resumed in a mode that has clock cells.
    const int slow = config_.mode == Mode::Classic ? 0 : std::clamp(r.slowTime, 0, kSlowSeconds);
    if (slow > 0) startSlowTime(slow);
  } else {
    // The second push replaces the MoveDone queued by the first, so both rows share one check 150
    // ms into the game.
    pushRow();
    pushRow();
    row_.running = true;
  }
  emit(Colors{current_, next_, forcedCount_});
  sync();
  out_ = nullptr;
}

Game Game::clone() const {
  // The constructor plays its opening on this 0 by 0 grid and leaves state behind, so each field
  // it touches is overwritten below. A new field of Game needs its line here as well; out_ alone
  // stays null.
  Game copy(Config{config_.mode, config_.seed, 0, 0, config_.dropFall});
  // Everything by value first, then every record anew, each shared place pointing at its copy.
  copy.config_ = config_;
  copy.engine_ = engine_;
  copy.grid_ = ColorBoard(grid_.width(), grid_.height());
  std::unordered_map<const Cell*, CellPtr> copies;
  // Maps each original cell to exactly one copy. A cell held by the grid, a pass and an action
  // must stay one object, because standsInGrid() compares pointers.
  auto map = [&copies](const CellPtr& cell) -> CellPtr {
    if (!cell) return nullptr;
    auto [it, fresh] = copies.try_emplace(cell.get());
    if (fresh) it->second = std::make_shared<Cell>(*cell);
    return it->second;
  };
  grid_.visitCells([&](const CellPtr& cell) { copy.grid_.set(cell->row, cell->column, map(cell)); });
  copy.now_ = now_;
  copy.paused_ = paused_;
  copy.over_ = over_;
  copy.enableBonus_ = enableBonus_;
  copy.enableNoel_ = enableNoel_;
  copy.current_ = current_;
  copy.next_ = next_;
  copy.cursor_ = cursor_;
  copy.forcedColor_ = forcedColor_;
  copy.forcedCount_ = forcedCount_;
  copy.shotInFlight_ = map(shotInFlight_);
  copy.score_ = score_;
  copy.level_ = level_;
  copy.chain_ = chain_;
  copy.slowCondition_ = slowCondition_;
  copy.comboBonus_ = comboBonus_;
  copy.isOpenFire_ = isOpenFire_;
  copy.isOpenBonus_ = isOpenBonus_;
  copy.reopenBonus_ = reopenBonus_;
  copy.checksSinceShot_ = checksSinceShot_;
  copy.lastMatch_ = lastMatch_;
  copy.busy_ = busy_;
  copy.pass_ = pass_;
  // The plain copy still shares its cells with this game; without the mapping, the clone's
  // removals would change the original's cells.
  if (copy.pass_) {
    for (auto& g : copy.pass_->groups) {
      for (auto& cell : g.cells) cell = map(cell);
      g.bonus = map(g.bonus);
    }
  }
  copy.nextPassId_ = nextPassId_;
  copy.forming_ = forming_;
  copy.effect_ = effect_;
  if (copy.effect_)
    for (auto& cell : copy.effect_->cells) cell = map(cell);
  copy.afterMove_ = afterMove_;
  copy.row_ = row_;
  copy.slow_ = slow_;
  copy.combo_ = combo_;
  copy.slowSeconds_ = slowSeconds_;
  copy.actions_ = actions_;
  for (auto& a : copy.actions_) a.cell = map(a.cell);
  copy.seq_ = seq_;
  copy.inputs_ = inputs_;
  copy.opening_ = opening_;
  copy.dropped_ = map(dropped_);
  return copy;
}

Outcomes replay(Game& game, const std::vector<Input>& inputs) {
  Outcomes out;
  for (const auto& input : inputs) {
    // A game at 200 with an input at 500 advances by 300; a zero or negative difference makes
    // advance() do nothing.
    Outcomes step = game.advance(input.at - game.now());
    out.insert(out.end(), step.begin(), step.end());
    step = game.apply(input);
    out.insert(out.end(), step.begin(), step.end());
  }
  return out;
}

// Building a whole new game also drops the queued actions, the pass and the effect of the old one.
void Game::restore(const Record& record, std::uint32_t seed) {
  Config config = config_;
  config.seed = seed;
  *this = Game(config, record);
}

// The chain, the announced colour, forced shots and anything under way are not stored; a resumed
// game draws its next colour anew.
Record Game::snapshot() const {
  Record r;
  r.level = level_;
  r.score = score_;
  r.progress = rowProgress();
  r.color = current_;
  r.slowTime = slowTime();
  r.board = grid_.getData();
  return r;
}

// --- inputs ---------------------------------------------------------------------------

void Game::log(Input input) {
  // Overwrites the 0 the callers pass, before they test whether the input can be taken.
  input.at = now_;
  inputs_.push_back(input);
}

// input.at is not read: the method called logs the input again at the current time, so the caller
// has to advance the game first, as replay() does.
Outcomes Game::apply(const Input& input) {
  switch (input.kind) {
    case Input::Kind::Shoot:
      return shoot(input.column);
    case Input::Kind::TapCell:
      return tapCell(input.row, input.column);
    case Input::Kind::TapNextColor:
      return tapNextColor();
    case Input::Kind::Pause:
      return pause();
    case Input::Kind::Resume:
      return resume();
  }
  return {};
}

Outcomes Game::shoot(int column) {
  log({0, Input::Kind::Shoot, 0, column});
  if (!canShoot() || column < 1 || column > grid_.width()) return {};
  Outcomes out;
  out_ = &out;
  CellPtr cell = makeCell(current_, column);
  grid_.dropColorCell(cell);
  emit(Shot{placeOf(cell), cell->color});
  // Makes the coming check number 1, the one that resets the chain if it finds nothing.
  checksSinceShot_ = 0;
  // Two pointers follow the shot: shotInFlight_ for the Landed outcome, dropped_ for placing a
  // bonus cell. The gate stays open during the move, so a second shot within 150 ms takes over
  // both and puts the shared check off.
  shotInFlight_ = cell;
  dropped_ = cell;
  startMove(AfterMove::CheckShot);
  // With a count of 5 the next shot still fires the old colour, then five shots fire forcedColor_.
  // The count reaches 0 on the fifth shot of the run, which is when a random next_ is drawn again.
  if (forcedCount_ >= 1) {
    --forcedCount_;
    current_ = forcedColor_;
    next_ = forcedCount_ > 0 ? forcedColor_ : randomColor();
  } else {
    current_ = next_;
    next_ = randomColor();
  }
  emit(Colors{current_, next_, forcedCount_});
  sync();
  out_ = nullptr;
  return out;
}

Outcomes Game::tapCell(int row, int column) {
  log({0, Input::Kind::TapCell, row, column});
  if (paused_ || over_ || !grid_.contains(row, column)) return {};
  // Special cells act only in the modes that make them.
  if (!enableBonus_ && !enableNoel_) return {};
  CellPtr cell = grid_.get(row, column);
  if (!cell) return {};
  Outcomes out;
  out_ = &out;
  if (cell->bonus) {
    // A bonus cell needs both gates: isOpenBonus_ stays shut from one effect until the check after
    // it. A clock cell needs only the fire gate.
    if (isOpenBonus_ && isOpenFire_) triggerBonus(cell);
  } else if (cell->color == clockColor) {
    if (isOpenFire_) useClock(cell);
  }
  sync();
  out_ = nullptr;
  return out;
}

Outcomes Game::tapNextColor() {
  log({0, Input::Kind::TapNextColor, 0, 0});
  if (paused_ || over_ || forcedCount_ >= 1) return {};
  Outcomes out;
  out_ = &out;
  // The cursor steps on from its own last position, not from the colour shown: with the cursor at
  // "b", a tap announces "o" whatever next_ was.
  cursor_ = nextPaletteColor(cursor_);
  next_ = cursor_;
  emit(Colors{current_, next_, forcedCount_});
  out_ = nullptr;
  return out;
}

Outcomes Game::pause() {
  log({0, Input::Kind::Pause, 0, 0});
  // The countdowns need no settling here, since they are measured against now_ and advance()
  // leaves that alone while paused.
  paused_ = true;
  return {};
}

Outcomes Game::resume() {
  log({0, Input::Kind::Resume, 0, 0});
  paused_ = false;
  return {};
}

Outcomes Game::advance(Ms ms) {
  Outcomes out;
  if (paused_ || over_ || ms <= 0) return out;
  out_ = &out;
  const Ms target = now_ + ms;
  // Actions queued by fire() are picked up in the same call if they fall due by the target. This
  // is what makes one long step equal to several short ones.
  while (!over_) {
    auto next = actions_.end();
    for (auto it = actions_.begin(); it != actions_.end(); ++it) {
      if (it->due > target) continue;
      // The queue is unsorted, so it is scanned for the earliest due time, and at equal times the
      // one queued first wins.
      if (next == actions_.end() || it->due < next->due || (it->due == next->due && it->seq < next->seq)) next = it;
    }
    if (next == actions_.end()) break;
    // Taken out of the queue before it runs, because fire() adds and erases actions and would
    // invalidate the iterator.
    Action action = std::move(*next);
    actions_.erase(next);
    // The clock stands at the action's own time while it runs, so outcomes and new due times don't
    // depend on the target.
    now_ = action.due;
    fire(action);
    sync();
  }
  // A finished game keeps the time at which it ended.
  if (!over_) now_ = target;
  out_ = nullptr;
  return out;
}

// --- state ------------------------------------------------------------------------------

bool Game::canShoot() const { return !paused_ && !over_ && isOpenFire_ && grid_.getBoardHeight() < grid_.height(); }

// An IceStep falls under the default with the timers, so a breaking ice layer still counts as
// rest.
bool Game::atRest() const {
  for (const auto& a : actions_) {
    switch (a.act) {
      case Act::MoveDone:
      case Act::GroupDone:
      case Act::PassDone:
      case Act::EffectDone:
      case Act::ClockVanished:
        return false;
      default:
        break;
    }
  }
  return true;
}

std::optional<Ms> Game::nextDue() const {
  std::optional<Ms> best;
  for (const auto& a : actions_)
    if (!best || a.due < *best) best = a.due;
  return best;
}

// Rounds up to whole seconds: 14001 ms left shows 15, 14000 shows 14. Time since the last settling
// is taken off only while the countdown is scheduled, since a held one is already settled.
int Game::slowTime() const {
  if (!slow_.running) return 0;
  std::int64_t left = slow_.left;
  if (slow_.scheduled) left -= (now_ - slow_.since) * slow_.rate;
  return static_cast<int>((std::max<std::int64_t>(0, left) + 999) / 1000);
}

double Game::rowProgress() const {
  std::int64_t left = row_.left;
  if (row_.scheduled) left -= (now_ - row_.since) * row_.rate;
  return std::clamp(static_cast<double>(left) / static_cast<double>(kRowUnits), 0.0, 1.0);
}

double Game::rowSpeed() const { return 1 + (level_ - 1) * 0.2; }

double Game::rowSpeedScale() const { return slow_.running ? levels::kSlowSpeedScale : 1.0; }

// Level 1 gives 5 * 4 = 20 units a millisecond, which empties 320000 units in 16000 ms; in slow
// time the rate is 5 and the same bar lasts 64000 ms.
int Game::rowRate() const { return (4 + level_) * (slow_.running ? 1 : 4); }

// --- the clock --------------------------------------------------------------------------

void Game::emit(Event event) {
  if (!out_) return;
  // Most calls give a few outcomes: room for them at once rather than growing one by one.
  if (out_->capacity() == 0) out_->reserve(8);
  out_->push_back({now_, std::move(event)});
}

// The rising seq_ settles ties, so at equal due times actions run in the order they were queued.
void Game::schedule(Ms due, Act act, int pass, int index, CellPtr cell) {
  actions_.push_back({due, seq_++, act, pass, index, std::move(cell)});
}

void Game::unschedule(Act act) {
  std::erase_if(actions_, [act](const Action& a) { return a.act == act; });
}

// Charges the time since the last settling at the current rate, so it has to run before the rate
// changes or the countdown is held. A second call in the same millisecond takes nothing more.
void Game::settle(Countdown& c) const {
  if (!c.scheduled) return;
  c.left -= (now_ - c.since) * c.rate;
  c.since = now_;
}

// A full row bar at rate 20 is due after 320000 / 20 + 1 = 16001 ms. The other two countdowns run
// at rate 1, so what they have left is already in milliseconds.
Ms Game::dueOf(const Countdown& c, Act act) const {
  switch (act) {
    case Act::RowDue:
      // The bar runs out when its fill falls below empty.
      return c.since + std::max<std::int64_t>(0, c.left) / c.rate + 1;
    case Act::SlowTick: {
      // Ticks fall on whole seconds left: from 15000 the next is 1000 ms away, while a countdown
      // held at 14300 ticks after 300 ms and shows 14.
      const std::int64_t toSecond = c.left % 1000 == 0 ? 1000 : c.left % 1000;
      return c.since + std::min(c.left, toSecond);
    }
    default:
      return c.since + std::max<std::int64_t>(0, c.left);
  }
}

// The scheduled flag means that one action of this kind is in the queue. Whoever removes or
// consumes that action must clear the flag, or the early return below keeps the countdown from
// being queued again.
void Game::syncOne(Countdown& c, bool run, Act act) {
  if (run && c.running) {
    if (c.scheduled) return;
    c.since = now_;
    c.scheduled = true;
    schedule(dueOf(c, act), act);
  } else if (c.scheduled) {
    settle(c);
    c.scheduled = false;
    unschedule(act);
  }
}

void Game::sync() {
  if (over_) return;
  // A forming bonus cell holds the rows and slow time (the game pauses its play
  // for it); a bonus effect holds the rows and the chain's window.
  const int rate = rowRate();
  // A new level or slow time changes the rate in mid-count. The elapsed part is charged at the old
  // rate first: 8000 ms at rate 20 leave 160000 units, which then last 32000 ms at rate 5.
  if (row_.rate != rate) {
    if (row_.scheduled) {
      settle(row_);
      row_.scheduled = false;
      unschedule(Act::RowDue);
    }
    row_.rate = rate;
  }
  syncOne(row_, !forming_ && !effect_, Act::RowDue);
  syncOne(slow_, !forming_, Act::SlowTick);
  syncOne(combo_, !effect_, Act::ComboExpired);
}

void Game::fire(const Action& a) {
  switch (a.act) {
    case Act::MoveDone: {
      // Frees members that an earlier check locked and whose removal was cut short.
      grid_.forEachCell([](const CellPtr& cell) { cell->locked = false; });
      if (shotInFlight_ && standsInGrid(shotInFlight_)) emit(Landed{placeOf(shotInFlight_)});
      shotInFlight_.reset();
      isOpenFire_ = false;
      // Only a move begun by a shot, with no other move since, hands its cell to the check; after
      // a row push the bonus place is chosen without it.
      CellPtr dropped = afterMove_ == AfterMove::CheckShot ? dropped_ : nullptr;
      dropped_.reset();
      check(dropped);
      break;
    }
    case Act::GroupDone:
      if (pass_ && pass_->id == a.pass) groupDone(a.index);
      break;
    case Act::PassDone:
      if (pass_ && pass_->id == a.pass) finishPass();
      break;
    case Act::EffectDone:
      finishEffect();
      break;
    case Act::ClockVanished:
      // The count has to fall before startMove(): on an empty board the check runs at once and
      // would leave the fire gate shut while busy_ is above 0. finishPass() and finishEffect()
      // keep the same order.
      --busy_;
      startSlowTime(kSlowSeconds);
      startMove(AfterMove::Check);
      break;
    case Act::IceStep: {
      const CellPtr& cell = a.cell;
      // The cell may have been pushed out or removed in the 500 ms since the crack.
      if (!cell || !standsInGrid(cell)) break;
      cell->locked = false;
      if (cell->isBlocked && *cell->isBlocked <= 0) cell->isBlocked.reset();
      emit(IceSettled{placeOf(cell), cell->isBlocked.value_or(0)});
      break;
    }
    case Act::ComboExpired:
      settle(combo_);
      combo_.scheduled = false;
      combo_.running = false;
      resetChain();
      break;
    case Act::SlowTick:
      settle(slow_);
      // Clearing the flag lets the sync() after this action queue the next tick.
      slow_.scheduled = false;
      if (slow_.left <= 0) {
        endSlowTime();
      } else {
        slowSeconds_ = static_cast<int>(slow_.left / 1000);
        emit(SlowTimeTick{slowSeconds_});
      }
      break;
    case Act::RowDue:
      // The bar is refilled and, with the flag cleared, sync() counts it from now; the small
      // overshoot below empty is dropped.
      row_.scheduled = false;
      row_.left = kRowUnits;
      pushRow();
      break;
  }
}

// --- moves and the check ------------------------------------------------------------------

void Game::startMove(AfterMove then) {
  // A move takes every cell to its place, cutting short whatever removal runs.
  cancelPass();
  // At most one MoveDone is queued, so a new move restarts the 150 ms for every cell.
  unschedule(Act::MoveDone);
  afterMove_ = then;
  if (then != AfterMove::CheckShot) dropped_.reset();
  if (grid_.empty()) {
    // Nothing to move: the check runs at once.
    isOpenFire_ = false;
    check(nullptr);
    return;
  }
  emit(MoveStarted{});
  schedule(now_ + timing::kMove, Act::MoveDone);
}

void Game::check(const CellPtr& dropped) {
  isOpenFire_ = false;
  ++checksSinceShot_;
  // finishEffect() asks for this, so bonus taps open again at the first check after an effect.
  if (reopenBonus_) {
    reopenBonus_ = false;
    isOpenBonus_ = true;
  }
  std::vector<CellGroup> groups = grid_.findGroups(3);
  for (const auto& group : groups)
    for (const auto& member : group.cells) member->locked = true;
  // Counted before anything is removed.
  const int height = grid_.getBoardHeight();
  // Kept aside because the clock test below still uses the condition set by the previous check;
  // this one counts from the next check on.
  const int newSlowCondition = rules::slowConditionFor(height, grid_.height());

  if (!groups.empty()) {
    combo_.running = true;
    combo_.left = timing::kComboWindow;
    // The window is refilled whole, so the old expiry is dropped without settling and sync()
    // queues a new one.
    if (combo_.scheduled) {
      combo_.scheduled = false;
      unschedule(Act::ComboExpired);
    }
    ++chain_;
    emit(ChainStep{chain_, placeOf(groups.front().cells.front())});
    // With a condition of 5, chain steps 1 to 4 make no clock and the fifth does. comboBonus_
    // blocks another until slow time ends or a bonus effect catches the clock.
    if (chain_ > 1 && chain_ >= slowCondition_ && (enableBonus_ || enableNoel_) && !comboBonus_) {
      makeClock(groups.front());
    }
    crackIce(groups);
    slowCondition_ = newSlowCondition;
    startRemoval(std::move(groups), dropped);
    return;
  }

  slowCondition_ = newSlowCondition;
  // Whatever is still under way ends with a check of its own.
  if (busy_ > 0 || over_) return;
  // A shot that matches nothing ends the chain here. Later checks, after its removals or a new
  // row, leave the chain to its time window.
  if (checksSinceShot_ == 1) resetChain();
  isOpenFire_ = true;
  // Tested only once a check finds no group and nothing is under way, so a full board can still be
  // saved by its own matches.
  if (height >= grid_.height()) gameOver();
}

// The first member stays on the board as the clock and leaves the group, so a group of three goes
// on to remove and score two.
void Game::makeClock(CellGroup& group) {
  if (group.empty()) return;
  CellPtr first = group.cells.front();
  eraseMember(group, first);
  first->isBlocked.reset();
  first->color = std::string(clockColor);
  first->bonus.reset();
  comboBonus_ = true;
  emit(ClockMade{placeOf(first)});
}

void Game::crackIce(std::vector<CellGroup>& groups) {
  for (auto& group : groups) {
    // Runs backwards because eraseMember() shortens the list; the indexes still to be visited keep
    // their cells.
    for (std::size_t i = group.cells.size(); i-- > 0;) {
      CellPtr cell = group.cells[i];
      // A cell at 0 layers, with its last IceStep still pending, stays in the group and is removed
      // like a plain one.
      if (!cell->isBlocked || *cell->isBlocked <= 0) continue;
      cell->isBlocked = *cell->isBlocked - 1;
      cell->locked = true;
      // A second crack within 500 ms replaces the pending step, so the cell settles once, with its
      // latest count.
      std::erase_if(actions_, [&](const Action& a) { return a.act == Act::IceStep && a.cell == cell; });
      schedule(now_ + timing::kIceStep, Act::IceStep, 0, 0, cell);
      emit(IceCracked{placeOf(cell), *cell->isBlocked});
      eraseMember(group, cell);
    }
  }
}

void Game::startRemoval(std::vector<CellGroup> groups, const CellPtr& dropped) {
  isOpenFire_ = false;
  int sound = 1;
  // A match less than a second after the last one draws from the game's own generator, so this
  // draw also shifts the colours and rows that follow.
  if (lastMatch_ && now_ - *lastMatch_ < 1000) sound = randomInt(engine_, 1, 2);
  lastMatch_ = now_;

  Pass pass;
  pass.id = ++nextPassId_;
  RemovalStarted started;
  started.matchSound = sound;
  Ms last = 0;
  for (auto& group : groups) {
    PassGroup pg;
    RemovalStarted::Group shown;
    if (!group.empty() && enableBonus_ && group.getBonus) {
      const int n = static_cast<int>(group.size());
      // The bonus cell is the shot itself if it belongs to the group, otherwise a member near the
      // middle in list order: for five cells max(1, 5 / 2) - 1 is index 1, the second.
      CellPtr chosen = dropped && group.contains(dropped)
                           ? dropped
                           : group.cells[static_cast<std::size_t>(std::max(1, n / 2) - 1)];
      // The places are read before the chosen cell leaves the group, so the outcome lists it too,
      // and n counts it in the score.
      shown.cells = placesOf(group.cells);
      shown.bonusAt = placeOf(chosen);
      chosen->bonus = *group.getBonus;
      eraseMember(group, chosen);
      pg.bonus = chosen;
      pg.color = chosen->color;
      pg.size = n;
      if (!group.empty()) {
        forming_ = true;
        last = std::max(last, timing::kBonusFlight);
      }
    } else {
      shown.cells = placesOf(group.cells);
      pg.size = static_cast<int>(group.size());
      if (!group.empty()) last = std::max(last, timing::kRemove);
    }
    pg.cells = std::move(group.cells);
    pass.groups.push_back(std::move(pg));
    started.groups.push_back(std::move(shown));
  }
  ++busy_;
  // Stored before the loop below, because groupDone() reads its group from pass_.
  pass_ = std::move(pass);
  emit(std::move(started));
  for (std::size_t i = 0; i < pass_->groups.size(); ++i) {
    const PassGroup& pg = pass_->groups[i];
    const int index = static_cast<int>(i);
    if (pg.bonus && pg.cells.empty()) {
      // A bonus cell with nothing to fly in is complete at once.
      groupDone(index);
    } else if (!pg.cells.empty()) {
      // A plain group scores after 200 ms and one with a bonus after 300, but cells leave the grid
      // together when the longest is over. PassDone is queued last, so at an equal time the scores
      // come first.
      schedule(now_ + (pg.bonus ? timing::kBonusFlight : timing::kRemove), Act::GroupDone, pass_->id, index);
    }
  }
  // Nothing is left to animate, for example when each member only lost an ice layer, so the pass
  // ends within this call.
  if (last == 0) {
    finishPass();
  } else {
    schedule(now_ + last, Act::PassDone, pass_->id);
  }
}

void Game::groupDone(int index) {
  PassGroup& pg = pass_->groups[static_cast<std::size_t>(index)];
  std::vector<CellPtr> cells = pg.cells;
  if (pg.bonus) {
    cells.push_back(pg.bonus);
    score(pg.size, false, placesOf(cells));
    // The finished cell carries the size of its group, itself included.
    pg.bonus->bonus = pg.size;
    forming_ = false;
    if (standsInGrid(pg.bonus)) emit(BonusFormed{placeOf(pg.bonus), pg.color, pg.size});
  } else {
    score(pg.size, false, placesOf(cells));
  }
}

void Game::finishPass() {
  std::vector<CellPtr> all;
  // The bonus cells are not in these lists and so stay on the board.
  for (const auto& g : pass_->groups) all.insert(all.end(), g.cells.begin(), g.cells.end());
  // Cleared before startMove(), whose cancelPass() would otherwise take the finished pass for an
  // interrupted one and lower busy_ a second time.
  pass_.reset();
  --busy_;
  removeFromGrid(all);
  emit(CellsRemoved{});
  startMove(AfterMove::Check);
}

void Game::cancelPass() {
  if (!pass_) return;
  std::erase_if(actions_, [](const Action& a) { return a.act == Act::GroupDone || a.act == Act::PassDone; });
  for (auto& g : pass_->groups) {
    // A bonus cell still forming was never made.
    if (g.bonus && !g.cells.empty()) g.bonus->bonus.reset();
  }
  pass_.reset();
  forming_ = false;
  --busy_;
  emit(RemovalCancelled{});
}

void Game::score(int size, bool bonusRemoval, const std::vector<Place>& cells) {
  // Uses the chain as it stands when the group is scored, not when it was found.
  const rules::Score s = rules::scoreFor(size, bonusRemoval, chain_);
  score_ += s.total();
  emit(Scored{cells, size, s, score_});
  const int next = levels::levelAfterScore(level_, score_);
  if (next != level_) {
    level_ = next;
    emit(LevelReached{level_});
  }
}

void Game::resetChain() {
  if (chain_ == 0) return;
  chain_ = 0;
  emit(ChainReset{});
}

// --- rows and the end -------------------------------------------------------------------------

void Game::pushRow() {
  // The whole row is chosen from the board as it was before any of its cells go in.
  std::vector<CellPtr> row = chooseNewRow(grid_, engine_);
  RowPushed pushed;
  for (int c = 1; c <= grid_.width(); ++c) {
    CellPtr cell = row[static_cast<std::size_t>(c - 1)];
    if (CellPtr out = grid_.insertCell(cell, 1, c)) {
      pushed.pushedOut.push_back({grid_.height(), c});
      // A shot pushed off the board gives no Landed outcome.
      if (out == shotInFlight_) shotInFlight_.reset();
    }
    int ice = 0;
    if (enableNoel_) {
      // One draw per column, also when it yields no ice, so the generator moves on equally for
      // each cell.
      ice = rules::iceLayersForRoll(randomInt(engine_, 1, 100));
      if (ice > 0) cell->isBlocked = ice;
    }
    pushed.colors.push_back(cell->color);
    pushed.ice.push_back(ice);
  }
  emit(std::move(pushed));
  startMove(AfterMove::Check);
}

void Game::gameOver() {
  over_ = true;
  isOpenFire_ = false;
  // Emptying the queue and clearing the three flags belong together, as a flag stands for a queued
  // action.
  actions_.clear();
  row_.scheduled = slow_.scheduled = combo_.scheduled = false;
  slow_.running = false;
  slowSeconds_ = 0;
  emit(GameOver{score_});
}

// --- bonus and clock cells ------------------------------------------------------------------------

void Game::triggerBonus(const CellPtr& cell) {
  BonusCollection taken = collectBonusCells(grid_, cell->color, cell->row, cell->column);
  // The effect takes the clock cell with it, so a later chain may make a new one.
  if (taken.caughtClock) comboBonus_ = false;
  const bool drop = cell->color == "o";
  emit(BonusTriggered{placeOf(cell), cell->color, placesOf(taken.cells), drop ? taken.sparkRow : 0});
  // The cells' moves are cut short: the move that was running never ends.
  unschedule(Act::MoveDone);
  isOpenFire_ = false;
  isOpenBonus_ = false;
  // Done before the effect is scored, so an orange bonus scores with a chain of 0.
  if (drop) resetChain();
  const auto n = static_cast<Ms>(taken.cells.size());
  // Nine cells take 9 * 80 + 500 = 1220 ms.
  Ms length = n * timing::kBonusStagger + timing::kBonusGrowShrink;
  if (drop) {
    // Cells from the 11th on start a little apart; the effect ends when the last has fallen.
    length = 0;
    for (Ms i = 1; i <= n; ++i) {
      Ms fall = timing::kDropFall;
      if (config_.dropFall) {
        const int row = taken.cells[static_cast<std::size_t>(i - 1)]->row;
        // With fromTop 1200 and perRow 100, a cell in row 2 falls for 1200 - 150 = 1050 ms.
        fall = std::max<Ms>(0, static_cast<Ms>(std::ceil(config_.dropFall->fromTop - config_.dropFall->perRow * (row - 0.5))));
      }
      // Without a DropFall, the twelfth cell starts 30 ms late and ends at 1530. The maximum is
      // needed because a cell that starts later may have the shorter fall.
      length = std::max(length, std::max<Ms>(0, i - 10) * timing::kDropStagger + fall);
    }
  }
  // The list is moved away only after the outcome and the length have been worked out from it.
  effect_ = Effect{std::move(taken.cells), cell->color == "p"};
  ++busy_;
  schedule(now_ + length, Act::EffectDone);
}

void Game::finishEffect() {
  Effect effect = std::move(*effect_);
  effect_.reset();
  --busy_;
  // With effect_ gone, the row timer and the chain window run again; doing it here queues them
  // ahead of the MoveDone below.
  sync();
  score(static_cast<int>(effect.cells.size()), true, placesOf(effect.cells));
  removeFromGrid(effect.cells);
  emit(CellsRemoved{});
  if (effect.purple) {
    // The colour already announced becomes the forced one; shoot() counts it down.
    forcedColor_ = next_;
    forcedCount_ = 5;
    emit(Colors{current_, next_, forcedCount_});
  }
  // Set before startMove(), which checks at once if the effect emptied the board.
  reopenBonus_ = true;
  startMove(AfterMove::Check);
}

void Game::useClock(const CellPtr& cell) {
  isOpenFire_ = false;
  const Place at = placeOf(cell);
  removeFromGrid({cell});
  emit(ClockUsed{at});
  // The running move's check is dropped; ClockVanished starts a new move that brings its own.
  unschedule(Act::MoveDone);
  ++busy_;
  schedule(now_ + timing::kClockVanish, Act::ClockVanished);
}

void Game::startSlowTime(int seconds) {
  // Classic mode has no slow time, whoever asks for it.
  if (config_.mode == Mode::Classic) return;
  // A second clock replaces the countdown of the first.
  if (slow_.scheduled) {
    slow_.scheduled = false;
    unschedule(Act::SlowTick);
  }
  slow_.running = true;
  // The remainder is replaced, not added to: a clock used with 6 seconds left gives 15, not 21.
  slow_.left = static_cast<std::int64_t>(seconds) * 1000;
  slow_.rate = 1;
  slowSeconds_ = seconds;
  emit(SlowTimeStarted{seconds});
}

void Game::endSlowTime() {
  slow_.running = false;
  slowSeconds_ = 0;
  // Clock cells can be made again from here on.
  comboBonus_ = false;
  emit(SlowTimeEnded{});
  resetChain();
}

// --- helpers ---------------------------------------------------------------------------------------

std::string Game::randomColor() { return colors[static_cast<std::size_t>(randomInt(engine_, 1, 5) - 1)]; }

// Compares the pointer, since a cell that has left the grid may still hold a place where another
// now stands. The bounds come first because that place may lie outside the grid.
bool Game::standsInGrid(const CellPtr& cell) const {
  return grid_.contains(cell->row, cell->column) && grid_.get(cell->row, cell->column) == cell;
}

// Skips cells that have left the grid since they were listed, and makes no call when none remain.
void Game::removeFromGrid(const std::vector<CellPtr>& cells) {
  std::vector<CellPtr> present;
  for (const auto& cell : cells)
    if (standsInGrid(cell)) present.push_back(cell);
  if (!present.empty()) grid_.removeCells(present);
}

// --- text ------------------------------------------------------------------------------------------

namespace {

// std::visit needs a call for each type in Event, so a new outcome type does not compile until it
// has its own here.
struct Describer {
  std::ostringstream& o;
  static std::string at(const Place& p) {
    std::string s = std::to_string(p.row);
    s += ',';
    s += std::to_string(p.column);
    return s;
  }
  static std::string list(const std::vector<Place>& ps) {
    std::string s = "[";
    for (std::size_t i = 0; i < ps.size(); ++i) {
      if (i > 0) s += ' ';
      s += at(ps[i]);
    }
    return s + "]";
  }
  void operator()(const Shot& e) { o << "Shot " << at(e.place) << " " << e.color; }
  void operator()(const Colors& e) { o << "Colors " << e.current << " next " << e.next << " forced " << e.forced; }
  void operator()(const MoveStarted&) { o << "MoveStarted"; }
  void operator()(const Landed& e) { o << "Landed " << at(e.place); }
  void operator()(const ChainStep& e) { o << "ChainStep " << e.chain << " at " << at(e.at); }
  void operator()(const ChainReset&) { o << "ChainReset"; }
  void operator()(const ClockMade& e) { o << "ClockMade " << at(e.place); }
  void operator()(const IceCracked& e) { o << "IceCracked " << at(e.place) << " layers " << e.layers; }
  void operator()(const IceSettled& e) { o << "IceSettled " << at(e.place) << " layers " << e.layers; }
  void operator()(const RemovalStarted& e) {
    o << "RemovalStarted sound " << e.matchSound;
    for (const auto& g : e.groups) {
      o << " " << list(g.cells);
      if (g.bonusAt) o << " bonus " << at(*g.bonusAt);
    }
  }
  void operator()(const RemovalCancelled&) { o << "RemovalCancelled"; }
  void operator()(const Scored& e) {
    o << "Scored size " << e.size << " normal " << e.score.normal << " bonus " << e.score.bonus << " combo "
      << e.score.combo << " total " << e.total;
  }
  void operator()(const CellsRemoved&) { o << "CellsRemoved"; }
  void operator()(const BonusFormed& e) { o << "BonusFormed " << at(e.place) << " " << e.color << " " << e.bonus; }
  void operator()(const BonusTriggered& e) {
    o << "BonusTriggered " << at(e.place) << " " << e.color << " " << list(e.cells);
    if (e.sparkRow) o << " spark " << e.sparkRow;
  }
  void operator()(const ClockUsed& e) { o << "ClockUsed " << at(e.place); }
  void operator()(const RowPushed& e) {
    o << "RowPushed";
    // The layers follow the colour directly and 0 is left out: "r" with two layers prints as "r2",
    // without ice as "r".
    for (std::size_t i = 0; i < e.colors.size(); ++i) o << " " << e.colors[i] << (e.ice[i] ? std::to_string(e.ice[i]) : "");
    if (!e.pushedOut.empty()) o << " out " << list(e.pushedOut);
  }
  void operator()(const LevelReached& e) { o << "LevelReached " << e.level; }
  void operator()(const SlowTimeStarted& e) { o << "SlowTimeStarted " << e.seconds; }
  void operator()(const SlowTimeTick& e) { o << "SlowTimeTick " << e.seconds; }
  void operator()(const SlowTimeEnded&) { o << "SlowTimeEnded"; }
  void operator()(const GameOver& e) { o << "GameOver " << e.score; }
};

}  // namespace

std::string describe(const Outcome& outcome) {
  std::ostringstream o;
  o << outcome.at << " ";
  std::visit(Describer{o}, outcome.event);
  return o.str();
}

}  // namespace tintara::model
