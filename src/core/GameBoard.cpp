/*
 * Shows a game by replaying its outcomes on a second grid of records that own the sprites, while
 * touches go back as columns or places through the callbacks in `inputs_`. `play` shows a batch of
 * outcomes in order, then compares the copy with the game's grid and rebuilds it on a mismatch.
 * Between outcomes, `leaving_` holds records whose removal has begun and `forming_` those turning
 * into a bonus. Moves, removals and rebuilds consult these lists, so a new outcome must keep them
 * right. `updatePosition` has to run once the board is placed, because touch mapping uses the
 * bounds it stores.
 */
#include "core/GameBoard.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/BoardSound.h"
#include "core/ColorCell.h"
#include "engine/Engine.h"
#include "model/Colors.h"
#include "ui/Device.h"
#include "ui/Globals.h"
#include "ui/SoundCues.h"
#include "ui/TextureManager.h"

namespace tintara {

namespace {

// Size on screen, scale included.
double spriteWidth(const engine::DisplayObject& s) { return s.width() * s.xScale(); }
double spriteHeight(const engine::DisplayObject& s) { return s.height() * s.yScale(); }

// Decides which cells the board listens to for taps: a clock, or a bonus of 5 or more. A bonus of
// 4 gets no listener.
bool isSpecial(const Cell& cell) { return cell.color == clockColor || (cell.bonus && *cell.bonus >= 5); }

// The board's copy of a game's record: the saved fields only.
CellPtr copyOf(const Cell& cell) {
  CellPtr out = makeCell(cell.color, cell.column, cell.row);
  out->bonus = cell.bonus;
  out->isBlocked = cell.isBlocked;
  return out;
}

// A missing `isBlocked` equals 0, so a thawed cell matches however it is stored. A missing bonus
// and a bonus of 0 do differ. Places are not compared; callers pass records from the same row and
// column.
bool sameCell(const Cell& a, const Cell& b) {
  return a.color == b.color && a.bonus == b.bonus && a.isBlocked.value_or(0) == b.isBlocked.value_or(0);
}

// Clears the overlay, the link to it and the layer count together, so that `sameCell` afterwards
// reads the record as free of ice.
void removeIce(Cell& record) {
  if (auto ice = ColorCell::iceOf(record)) ice->removeSelf();
  record.iceBlock.reset();
  record.isBlocked.reset();
}

// Static, so that `grid()` can return a reference while no game is shown. `rebuild` then finds no
// cells in it and clears the board.
const ColorBoard& emptyGrid() {
  static const ColorBoard grid(0, 0);
  return grid;
}

}  // namespace

// The constructor alone leaves the lines and `danger_` unmade, so boards are made here. The shared
// pointer matters too: `play`, `onTouchReceive` and `listenSpecial` call `shared_from_this`, which
// throws on an object no shared pointer owns.
std::shared_ptr<GameBoard> GameBoard::create(const BoardArea& params, std::optional<Size> size) {
  auto board = std::make_shared<GameBoard>(params, size);
  board->build();
  return board;
}

// A given size is used as it is, but at least 1 by 1; otherwise the counts come from what fits the
// area. `cells_` is computed from `cellSize_`, `areaWidth_` and `areaHeight_`, so the class must
// declare those before it.
GameBoard::GameBoard(const BoardArea& area, std::optional<Size> size)
    : engine::Group(app().display().context()),
      params_(area),
      cellSize_(rules::kCellSize * device().deviceScale),
      boardMargin_(rules::kBoardMargin * device().deviceScale),
      areaWidth_(area.right - area.left),
      areaHeight_(area.bottom - area.top),
      cells_(size ? std::max(1, size->columns) : rules::columnsForWidth(areaWidth_, cellSize_),
             size ? std::max(1, size->rows) : rules::rowsForHeight(areaHeight_, cellSize_)) {
  numColumns_ = cells_.width();
  numRows_ = cells_.height();
}

GameBoard::~GameBoard() = default;

void GameBoard::build() {
  // Lays one background more than the grid has rows: for 12 rows there are 13, the last centred
  // 12.5 cells down. They must be the first children, because their count is used below as the
  // child index of the danger tint.
  for (int i = 1; i <= numRows_ + 1; ++i) {
    auto row = TextureManager::getSprite("row.png");
    insert(row);
    row->setPosition(spriteWidth(*row) * row->anchorX(), (i - 0.5) * cellSize_);
    rowBackgrounds_.push_back(row);
  }
  // The lines start in the middle column, or right of the middle when the count is even: column 4
  // of 7, column 5 of 8.
  const double lineX = boardToScreen(1, numColumns_ / 2 + 1).x;
  for (const auto& color : colors) {
    const std::string word(colorWord(color));
    auto guide = TextureManager::getSprite(word + "_line.png");
    insert(guide);
    if (guide->height() > 0) guide->setYScale(areaHeight_ / guide->height());
    guide->setPosition(lineX, areaHeight_ * guide->anchorY());
    guide->setVisible(false);
    guideLines_[color] = guide;
  }
  for (const auto& color : colors) {
    const std::string word(colorWord(color));
    auto bottom = TextureManager::getSprite(word + "_bottom.png");
    insert(bottom);
    // Rests the sprite's lower edge on the foot of the area whatever its anchor: with an anchor of
    // 0.5 it sits half its scaled height above the foot.
    bottom->setPosition(lineX, areaHeight_ - spriteHeight(*bottom) * (1 - bottom->anchorY()));
    bottom->setVisible(false);
    bottomLines_[color] = bottom;
  }
  // "r" must be one of `colors`: for a missing key, `[]` would add a null line that is
  // dereferenced just below. The guide line stays hidden until the first aim, while the bottom
  // line shows from the start.
  currentGuideLine_ = guideLines_["r"];
  currentBottomLine_ = bottomLines_["r"];
  currentBottomLine_->setVisible(true);
  currentColor_ = "r";
  // Over the row backgrounds, under the lines and the cells.
  danger_ = std::make_unique<DangerWarning>(*this, rowBackgrounds_.size(), numColumns_, numRows_, cellSize_, boardMargin_);
}

// Two durations in milliseconds: the whole fall, and the crossing of one cell's height. A content
// height of 1000 and a cell of 80 give 2700 and 240.
model::DropFall GameBoard::dropFall() const {
  // A falling cell goes from its place down to 0.9 of the screen's height at 3 ms a pixel.
  return {3 * 0.9 * app().display().contentHeight(), 3 * cellSize_};
}

// --- geometry and touch -----------------------------------------------------

void GameBoard::updatePosition() {
  // Call this again whenever the board is moved or scaled: `screenToBoard` subtracts these stored
  // bounds, and the row seams depend on where the board lies on screen.
  const engine::Bounds b = contentBounds();
  xMin_ = b.xMin;
  yMin_ = b.yMin;
  snapRowSeams();
}

// At a scaled cell size the rows' edges fall between pixels, and a renderer
// that rounds each picture on its own leaves a dark line where two rows meet.
// Each seam moves to a whole pixel (a quarter past it, so rounding down lands
// on it), and each row reaches a pixel past the next one's top, under it. The
// board's outer edges stay, so its bounds, cells and touch mapping do not move.
void GameBoard::snapRowSeams() {
  const std::size_t n = rowBackgrounds_.size();
  if (n == 0 || cellSize_ <= 0) return;
  const double y0 = localToContent(0, 0).y;
  const double pixelsPerUnit = (localToContent(0, cellSize_).y - y0) / cellSize_;
  // Written as a negation so that a NaN from the conversion is turned away as well as zero and
  // negative scales.
  if (!(pixelsPerUnit > 0)) return;
  const double pixel = 1 / pixelsPerUnit;
  std::vector<double> seam(n + 1);  // board y of each row's top; the last is the foot
  seam[0] = 0;
  seam[n] = static_cast<double>(n) * cellSize_;
  for (std::size_t i = 1; i < n; ++i) {
    const double onScreen = std::round(localToContent(0, static_cast<double>(i) * cellSize_).y);
    // At one pixel per unit with the board's top at 0, a cell size of 45.5 puts the first inner
    // seam at 45.5, which rounds to 46. The second row then starts at 46.25 and the first reaches
    // down to 47.
    seam[i] = contentToLocal(0, onScreen).y;
  }
  for (std::size_t i = 0; i < n; ++i) {
    auto& row = *rowBackgrounds_[i];
    if (row.height() <= 0) continue;
    const double top = i == 0 ? seam[0] : seam[i] + pixel / 4;
    const double bottom = i + 1 == n ? seam[n] : seam[i + 1] + pixel;
    // The scale is worked out afresh from the sprite's unscaled height, so repeated calls do not
    // build up.
    row.setYScale((bottom - top) / row.height());
    row.setY(top + (bottom - top) * row.anchorY());
  }
}

// Gives the centre of a cell in the board's own coordinates, with rows and columns counted from 1.
// With a cell of 80 and a margin of 10, row 1, column 2 is (130, 40). Rows below 1 are allowed and
// lie above the board.
engine::Point GameBoard::boardToScreen(int row, int column) const {
  return {boardMargin_ + (column - 0.5) * cellSize_, (row - 0.5) * cellSize_};
}

// Takes content coordinates, not board ones. With a cell of 80, a margin of 10 and `xMin_` 0, x =
// 100 gives ceil(90 / 80) = 2. The column is clamped, so a touch beside the board aims at the
// nearest edge column; the row is not, and may lie outside the grid.
std::pair<int, int> GameBoard::screenToBoard(double x, double y) const {
  const int row = static_cast<int>(std::ceil((y - yMin_) / cellSize_));
  int column = static_cast<int>(std::ceil((x - xMin_ - boardMargin_) / cellSize_));
  column = std::clamp(column, 1, std::max(1, numColumns_));
  return {row, column};
}

void GameBoard::initTouchReceiver() {
  addTouchListener([this](const engine::TouchEvent& e) { return onTouchReceive(e); });
}

bool GameBoard::onTouchReceive(const engine::TouchEvent& e) {
  // Holds the board for the length of the call, since a callback in `inputs_` may drop the last
  // other reference to it.
  auto keep = shared_from_this();
  switch (e.phase) {
    case engine::TouchPhase::Began:
      // With this callback set, the start of a touch goes to it and does not show the guide line;
      // the later phases are handled as usual.
      if (inputs_.touched) {
        inputs_.touched();
        return true;
      }
      currentGuideLine_->setVisible(true);
      updateGuideLinePosition(e.x, e.y);
      break;
    case engine::TouchPhase::Moved:
      updateGuideLinePosition(e.x, e.y);
      break;
    case engine::TouchPhase::Ended:
    case engine::TouchPhase::Cancelled:
      // A shot the game would take: the aim ends with it.
      if (game_ && game_->canShoot() && grid().getBoardHeight() < numRows_) {
        // If the shot cannot be taken, the guide line stays where it is and nothing is sent. Only
        // the column of the release point counts, not its row.
        currentGuideLine_->setVisible(false);
        if (inputs_.shoot) inputs_.shoot(screenToBoard(e.x, e.y).second);
      }
      break;
  }
  return true;
}

// Goes through content coordinates so that aiming by column shares the path of a touch. A column's
// centre maps back to the same column, provided the bounds from `updatePosition` are current.
void GameBoard::showGuideAt(int column) {
  const engine::Point at = localToContent(boardToScreen(1, std::clamp(column, 1, std::max(1, numColumns_))).x, 0);
  updateGuideLinePosition(at.x, at.y);
}

int GameBoard::guideColumn() const {
  // The inverse of `boardToScreen` for x: with a margin of 10 and a cell of 80, x = 130 gives 1.5
  // + 0.5 = 2. Rounding to the nearest integer absorbs floating-point error.
  const int column = static_cast<int>(std::lround((currentGuideLine_->x() - boardMargin_) / cellSize_ + 0.5));
  return std::clamp(column, 1, std::max(1, numColumns_));
}

bool GameBoard::guideShown() const { return currentGuideLine_->isVisible(); }

void GameBoard::updateGuideLinePosition(double x, double y) {
  const int column = screenToBoard(x, y).second;
  if (!currentGuideLine_->isVisible()) currentGuideLine_->setVisible(true);
  const double cx = boardToScreen(1, column).x;
  currentGuideLine_->setX(cx);
  currentBottomLine_->setX(cx);
}

// The new colour's lines take over the visibility and place of the old ones, so a change in
// mid-aim does not move the aim. An unknown colour throws before anything is altered.
void GameBoard::changeColor(const std::string& color) {
  auto guide = guideLines_.find(color);
  auto bottom = bottomLines_.find(color);
  if (guide == guideLines_.end() || bottom == bottomLines_.end()) {
    throw std::invalid_argument("GameBoard: not a palette colour: " + color);
  }
  // Must be read before the loop hides all the lines; read afterwards it would be false and the
  // new line would never show.
  const bool guideShown = currentGuideLine_->isVisible();
  const double guideX = currentGuideLine_->x();
  for (auto& [c, line] : guideLines_) line->setVisible(false);
  guide->second->setVisible(guideShown);
  guide->second->setX(guideX);
  currentGuideLine_ = guide->second;

  const bool bottomShown = currentBottomLine_->isVisible();
  const double bottomX = currentBottomLine_->x();
  const double bottomY = currentBottomLine_->y();
  for (auto& [c, line] : bottomLines_) line->setVisible(false);
  bottom->second->setVisible(bottomShown);
  bottom->second->setPosition(bottomX, bottomY);
  currentBottomLine_ = bottom->second;
  currentColor_ = color;
}

// The guide line comes back with the next aim through `updateGuideLinePosition`, and the warning
// with the next batch of outcomes.
void GameBoard::pause() {
  danger_->clear();
  currentBottomLine_->setVisible(false);
  currentGuideLine_->setVisible(false);
}

// --- the game shown -----------------------------------------------------------

const ColorBoard& GameBoard::grid() const { return game_ ? game_->grid() : emptyGrid(); }

// The game is not owned: it must outlive its showing here, or be replaced first by another call.
// Null empties the board. The lists are cleared because they refer to records of the game shown
// before.
void GameBoard::showGame(const model::Game* game) {
  game_ = game;
  leaving_.clear();
  forming_.clear();
  chain_ = game ? game->chain() : 0;
  // A new game's rows come in through its opening, which the scene plays next;
  // a resumed game's cells stand at their places at once.
  const bool rowsComing = game && std::any_of(game->opening().begin(), game->opening().end(), [](const model::Outcome& o) {
    return std::holds_alternative<model::RowPushed>(o.event);
  });
  if (rowsComing) {
    // The old cells go before the opening plays; otherwise its pushed rows would land on top of
    // them.
    cells_.visitCells([&](const CellPtr& record) { dropGone(record); });
    cells_ = ColorBoard(numColumns_, numRows_);
    return;
  }
  rebuild();
}

std::shared_ptr<ColorCell> GameBoard::cellAt(int row, int column) const {
  if (!cells_.contains(row, column)) return nullptr;
  const CellPtr& record = cells_.get(row, column);
  return record ? ColorCell::of(*record) : nullptr;
}

// Null stands for a place outside the grid as well as an empty one. The branches of `show` skip
// such places and leave the difference to `reconcile`.
CellPtr GameBoard::at(const model::Place& place) const {
  if (!cells_.contains(place.row, place.column)) return nullptr;
  return cells_.get(place.row, place.column);
}

// Makes only the sprite side: the caller puts the record into `cells_`. Ice other than 1 or 2
// layers is stored as no value, and special cells get their tap listener at once.
std::shared_ptr<ColorCell> GameBoard::newCell(const CellPtr& record, double x, double y, int ice) {
  auto object = ColorCell::create(record);
  object->setSpeed(speed_);
  insert(object);
  object->setPosition(x, y);
  if (ice == 1 || ice == 2) {
    object->addIceBlock(ice);
    record->isBlocked = ice;
  } else {
    record->isBlocked.reset();
  }
  if (isSpecial(*record)) listenSpecial(*object);
  return object;
}

void GameBoard::listenSpecial(ColorCell& object) {
  // A cell can come here more than once, for instance when a bonus later becomes a clock. A second
  // pair of handlers would report each tap twice.
  if (object.boardListens) return;
  object.boardListens = true;
  // The cell is a child of the board, so a strong pointer in its handler would form a cycle and
  // keep both alive.
  std::weak_ptr<GameBoard> weak = std::static_pointer_cast<GameBoard>(shared_from_this());
  engine::EventListener handler = [weak](const engine::Event& e) {
    auto board = weak.lock();
    const CellPtr* record = std::any_cast<CellPtr>(&e.data);
    if (!board || board->isDestroyed() || !record || !*record) return;
    // The tap on a special cell ends the aim: the line goes, whatever the tap sets off.
    board->currentGuideLine_->setVisible(false);
    // The place is read from the record at the time of the tap, because the cell may have moved
    // since the handler was added.
    if (board->inputs_.tapCell) board->inputs_.tapCell((*record)->row, (*record)->column);
  };
  object.addEventListener("bonusTouched", handler);
  object.addEventListener("comboTouched", handler);
}

void GameBoard::moveAll() {
  cells_.visitCells([&](const CellPtr& record) {
    // Records on their way out are still in `cells_`; moving them would cut their removal
    // animation short.
    if (std::find(leaving_.begin(), leaving_.end(), record) != leaving_.end()) return;
    if (auto object = ColorCell::of(*record)) {
      object->setSpeed(speed_);
      const engine::Point p = boardToScreen(record->row, record->column);
      object->moveTo(p.x, p.y, nullptr);
    }
  });
}

// Removes only the sprite; taking the record out of `cells_` is left to the caller.
void GameBoard::dropGone(const CellPtr& record) {
  if (!record) return;
  auto object = ColorCell::of(*record);
  // One on its way out finishes its look and goes then.
  if (object && !object->isRemoving()) object->removeSelf();
}

void GameBoard::play(const model::Outcomes& outcomes) {
  if (!game_) return;
  auto keep = shared_from_this();
  // The whole batch is shown before the comparison. Halfway through, the copy still lags behind
  // the game's grid, and `reconcile` would take that for a mismatch and rebuild.
  for (const auto& outcome : outcomes) show(outcome);
  if (!outcomes.empty()) danger_->update(grid().getBoardHeight());
  reconcile();
}

void GameBoard::show(const model::Outcome& outcome) {
  std::visit(
      [&](const auto& e) {
        using E = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<E, model::Shot>) {
          playBoardSound("shot");
          CellPtr record = makeCell(e.color, e.place.column);
          if (!cells_.dropColorCell(record)) return;
          // The sprite waits at the bottom row of its column until a `MoveStarted` outcome sends
          // it to the row its record holds.
          const engine::Point start = boardToScreen(numRows_, e.place.column);
          newCell(record, start.x, start.y, 0);
        } else if constexpr (std::is_same_v<E, model::MoveStarted>) {
          moveAll();
        } else if constexpr (std::is_same_v<E, model::ChainStep>) {
          chain_ = e.chain;
          // Lets the crack sound play once for each chain step, however many ice cells crack in
          // it.
          crackedThisCheck_ = false;
          if (e.chain > 1) playBoardSound("clink");
        } else if constexpr (std::is_same_v<E, model::ChainReset>) {
          chain_ = 0;
        } else if constexpr (std::is_same_v<E, model::ClockMade>) {
          CellPtr record = at(e.place);
          if (!record) return;
          removeIce(*record);
          if (auto object = ColorCell::of(*record)) {
            object->comboTransform(nullptr);
            listenSpecial(*object);
          } else {
            // With no sprite to transform, the record is changed directly so that it still matches
            // the game's clock cell.
            record->color = std::string(clockColor);
            record->bonus.reset();
          }
        } else if constexpr (std::is_same_v<E, model::IceCracked>) {
          CellPtr record = at(e.place);
          if (!record) return;
          record->isBlocked = e.layers;
          // The break plays the state still on show, so the overlay must not switch to the
          // remaining layers here; `IceSettled` does that.
          if (auto ice = ColorCell::iceOf(*record)) ice->playBreak();
          if (!crackedThisCheck_) playBoardSound(SoundCues::nameOf(SoundCue::IceCrack));
          crackedThisCheck_ = true;
        } else if constexpr (std::is_same_v<E, model::IceSettled>) {
          CellPtr record = at(e.place);
          if (!record) return;
          if (e.layers > 0) {
            record->isBlocked = e.layers;
            if (auto ice = ColorCell::iceOf(*record)) ice->showLayers(e.layers);
          } else {
            removeIce(*record);
          }
        } else if constexpr (std::is_same_v<E, model::RemovalStarted>) {
          // The chain length picks the match cue. A chain of 0 is raised to 1, the lowest step.
          playBoardSound("match_" + std::to_string(e.matchSound), SoundCues::nameOf(SoundCue::Match, std::max(1, chain_)));
          for (const auto& group : e.groups) {
            CellPtr bonus = group.bonusAt ? at(*group.bonusAt) : nullptr;
            if (bonus) {
              // Worth its group from now on; a cancelled removal takes it back.
              bonus->bonus = static_cast<int>(group.cells.size());
              if (group.cells.size() > 1) forming_.push_back(bonus);
            }
            const engine::Point target = bonus ? boardToScreen(bonus->row, bonus->column) : engine::Point{};
            for (const auto& place : group.cells) {
              CellPtr record = at(place);
              if (!record || record == bonus) continue;
              // The record stays in the grid until `CellsRemoved`, so a cancelled removal needs
              // only to forget this list. The bonus cell is not listed, as it is the one the
              // others fly to.
              leaving_.push_back(record);
              auto object = ColorCell::of(*record);
              if (!object) continue;
              object->setSpeed(speed_);
              if (bonus) {
                object->transitionBonus(target.x, target.y, nullptr);
              } else {
                object->removeCell(nullptr);
              }
            }
          }
        } else if constexpr (std::is_same_v<E, model::RemovalCancelled>) {
          // The cells stay; the move that follows takes each back to its place.
          leaving_.clear();
          for (const auto& record : forming_) record->bonus.reset();
          forming_.clear();
        } else if constexpr (std::is_same_v<E, model::CellsRemoved>) {
          std::vector<CellPtr> gone;
          for (const auto& record : leaving_) {
            // A listed record may have left the grid or been replaced at its place in the
            // meantime. Comparing the pointers keeps the newcomer from being removed in its stead.
            if (cells_.contains(record->row, record->column) && cells_.get(record->row, record->column) == record) {
              gone.push_back(record);
            }
          }
          leaving_.clear();
          for (const auto& record : gone) dropGone(record);
          if (!gone.empty()) cells_.removeCells(gone);
        } else if constexpr (std::is_same_v<E, model::BonusFormed>) {
          CellPtr record = at(e.place);
          if (!record) return;
          playBoardSound("bonus_appear");
          // Once formed, the bonus must leave this list, or a later `RemovalCancelled` would reset
          // it.
          std::erase(forming_, record);
          record->bonus = e.bonus;
          if (auto object = ColorCell::of(*record)) {
            object->bonusTransform();
            listenSpecial(*object);
          }
        } else if constexpr (std::is_same_v<E, model::BonusTriggered>) {
          playBoardSound("bonus_appear");
          playBoardSound("bonus_appear");
          playBoardSound("match_2");
          std::vector<CellPtr> list;
          for (const auto& place : e.cells) {
            if (CellPtr record = at(place)) list.push_back(record);
          }
          for (std::size_t i = 0; i < list.size(); ++i) {
            leaving_.push_back(list[i]);
            auto object = ColorCell::of(*list[i]);
            if (!object) continue;
            object->setSpeed(speed_);
            if (e.color == "o") {
              object->fallingCell(static_cast<int>(i) + 1, nullptr);
            } else {
              // Each cell chases the next along the list; the last stays put.
              const CellPtr& next = list[std::min(i + 1, list.size() - 1)];
              // In a list of three, the first flies to the second's place, the second to the
              // third's, and the third to its own, because the index is capped at the last.
              // Targets come from the records, so sprites already moving do not shift them.
              const engine::Point target = boardToScreen(next->row, next->column);
              object->bonusRemoveTransition(target.x, target.y, static_cast<int>(i) + 1, nullptr);
            }
          }
        } else if constexpr (std::is_same_v<E, model::ClockUsed>) {
          playBoardSound(SoundCues::nameOf(SoundCue::ClockTap));
          CellPtr record = at(e.place);
          if (!record) return;
          if (auto object = ColorCell::of(*record)) {
            object->setSpeed(speed_);
            object->removeCombo(nullptr);
          }
          // The record leaves the grid at once while its sprite plays out alone, so later moves
          // and pushes pass it by.
          cells_.removeCells({record});
        } else if constexpr (std::is_same_v<E, model::RowPushed>) {
          playBoardSound("newrow");
          for (int c = 1; c <= numColumns_ && c <= static_cast<int>(e.colors.size()); ++c) {
            CellPtr record = makeCell(e.colors[static_cast<std::size_t>(c - 1)]);
            // Columns count from 1 and the vectors from 0. An ice list shorter than the row means
            // no ice for the remaining columns.
            const int ice = c <= static_cast<int>(e.ice.size()) ? e.ice[static_cast<std::size_t>(c - 1)] : 0;
            if (CellPtr pushed = cells_.insertCell(record, 1, c)) {
              // A record pushed off the board must not linger among the leaving ones, where later
              // outcomes would still look for it.
              std::erase(leaving_, pushed);
              dropGone(pushed);
            }
            // Row -1 is centred 1.5 cells above the board's top edge, at y = -120 for a cell of
            // 80. The new cell slides in from there with the next move, as its record already
            // stands in row 1.
            const engine::Point p = boardToScreen(-1, c);
            newCell(record, p.x, p.y, ice);
          }
        }
      },
      outcome.event);
}

// --- agreeing with the game -------------------------------------------------------

void GameBoard::reconcile() {
  bool same = true;
  const ColorBoard& truth = grid();
  for (int r = 1; r <= numRows_ && same; ++r) {
    for (int c = 1; c <= numColumns_; ++c) {
      const CellPtr& mine = cells_.get(r, c);
      // The game's grid may be smaller than the board; places outside it count as empty.
      const CellPtr& theirs = truth.contains(r, c) ? truth.get(r, c) : nullptr;
      if (!mine != !theirs || (mine && !sameCell(*mine, *theirs))) {
        same = false;
        break;
      }
      // A cell the board shows should have its object, unless it is on its way out.
      if (mine && !ColorCell::of(*mine) && std::find(leaving_.begin(), leaving_.end(), mine) == leaving_.end()) {
        same = false;
        break;
      }
    }
  }
  if (!same) {
    // Counts the rebuilds forced by a mismatch; those done by `showGame` are not included.
    ++snaps_;
    rebuild();
    return;
  }
  link();
}

// Remakes the copy from the game's grid but reuses a record that matches at the same place, has a
// live sprite and is not leaving. Such a cell keeps its sprite and any running move, while the
// others appear at their places at once.
void GameBoard::rebuild() {
  ColorBoard old = std::move(cells_);
  cells_ = ColorBoard(numColumns_, numRows_);
  std::vector<CellPtr> keep;
  const ColorBoard& truth = grid();
  truth.visitCells([&](const CellPtr& theirs) {
    const int r = theirs->row, c = theirs->column;
    if (!cells_.contains(r, c)) return;
    CellPtr mine = old.contains(r, c) ? old.get(r, c) : nullptr;
    if (mine && sameCell(*mine, *theirs) && ColorCell::of(*mine) &&
        std::find(leaving_.begin(), leaving_.end(), mine) == leaving_.end()) {
      keep.push_back(mine);
    } else {
      mine = copyOf(*theirs);
      const engine::Point p = boardToScreen(r, c);
      newCell(mine, p.x, p.y, theirs->isBlocked.value_or(0));
      // `newCell` stores 0 layers as no value, so the game's own value is put back exactly.
      mine->isBlocked = theirs->isBlocked;
    }
    cells_.set(r, c, mine);
  });
  // Runs after the new grid is filled, when it is known which records were kept. Dropping the old
  // sprites earlier would destroy those still in use.
  old.visitCells([&](const CellPtr& record) {
    if (std::find(keep.begin(), keep.end(), record) == keep.end()) dropGone(record);
  });
  leaving_.clear();
  forming_.clear();
  link();
}

// Gives the game's records the same links to sprites and ice as the board's copies, so code
// holding a game record can reach what is on screen. Places without a copy get empty links, which
// replace any stale ones.
void GameBoard::link() {
  if (!game_) return;
  game_->grid().visitCells([&](const CellPtr& theirs) {
    const CellPtr& mine = cells_.get(theirs->row, theirs->column);
    theirs->displayObject = mine ? mine->displayObject : std::weak_ptr<void>();
    theirs->iceBlock = mine ? mine->iceBlock : std::weak_ptr<void>();
  });
}

// Finds the middle of the box around the cells' centres, then shifts it half a cell right and
// down. Centres at x = 50 and 210 with a width of 80 give 130 + 40 = 170. An empty list returns
// the default position.
GameBoard::TextPosition GameBoard::findPositionForTransitionText(const std::vector<model::Place>& places) const {
  TextPosition out;
  if (places.empty()) return out;
  double x0 = std::numeric_limits<double>::max(), y0 = x0;
  // `lowest()` is needed because `min()` is the smallest positive double, which would give a wrong
  // maximum for cells at negative coordinates.
  double x1 = std::numeric_limits<double>::lowest(), y1 = x1;
  double firstW = cellSize_, firstH = cellSize_;
  if (auto object = cellAt(places.front().row, places.front().column)) {
    const engine::Bounds b = object->contentBounds();
    firstW = b.width();
    firstH = b.height();
  }
  for (const auto& place : places) {
    engine::Point p = boardToScreen(place.row, place.column);
    // A sprite in mid-animation counts where it is now; the grid place serves when there is no
    // sprite.
    if (auto object = cellAt(place.row, place.column)) p = {object->x(), object->y()};
    x0 = std::min(x0, p.x);
    y0 = std::min(y0, p.y);
    x1 = std::max(x1, p.x);
    y1 = std::max(y1, p.y);
  }
  out.x = (x0 + x1) / 2 + firstW / 2;
  out.y = (y0 + y1) / 2 + firstH / 2;
  out.height = firstH;
  return out;
}

}  // namespace tintara
