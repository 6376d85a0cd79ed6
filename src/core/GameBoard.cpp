#include "core/GameBoard.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/BoardSound.h"
#include "model/BonusPatterns.h"
#include "core/ColorCell.h"
#include "model/RowSearch.h"
#include "model/Colors.h"
#include "core/SharedRandom.h"
#include "base/Services.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/anim/Owned.h"
#include "ui/Device.h"
#include "ui/Globals.h"
#include "ui/SoundCues.h"
#include "ui/TextureManager.h"

namespace tintara {

namespace {

// What outlives one board: the next-colour cursor and when a match sound last played.
struct BoardState {
  std::optional<std::string> cursor;
  std::optional<double> lastMatch;
};

BoardState& boardState() { return services().get<BoardState>(); }
std::optional<std::string>& cursorSlot() { return boardState().cursor; }
std::optional<double>& lastMatchSlot() { return boardState().lastMatch; }

const std::string& paletteAt(int index1) { return colors[static_cast<std::size_t>(index1 - 1)]; }

double nowMs() { return app().runtime().timeMs(); }

// Size on screen, scale included.
double spriteWidth(const engine::DisplayObject& s) { return s.width() * s.xScale(); }
double spriteHeight(const engine::DisplayObject& s) { return s.height() * s.yScale(); }

// Cancels the record's pending ice step, if any.
void cancelIceStep(Cell& cell) {
  if (auto* handle = std::any_cast<engine::TimerHandle>(&cell.timerIceBlock)) handle->cancel();
  cell.timerIceBlock.reset();
}

}  // namespace

// One removal pass: the groups a check found and the cells still to go.
struct GameBoard::Pass {
  std::vector<CellGroup> groups;
  int remaining = 0;
};

const std::string& GameBoard::nextColorCursor() {
  if (!cursorSlot()) cursorSlot() = paletteAt(randomInt(1, 5));
  return *cursorSlot();
}

std::optional<double> GameBoard::lastMatchSoundTime() { return lastMatchSlot(); }

void GameBoard::setNextColorCursor(std::string cursor) { cursorSlot() = std::move(cursor); }

std::shared_ptr<GameBoard> GameBoard::create(const BoardArea& params) {
  auto board = std::make_shared<GameBoard>(params);
  board->build();
  return board;
}

GameBoard::GameBoard(const BoardArea& area)
    : engine::Group(app().display().context()),
      params(area),
      cellSize(rules::kCellSize * device().deviceScale),
      boardMargin(rules::kBoardMargin * device().deviceScale),
      areaWidth(area.right - area.left),
      areaHeight(area.bottom - area.top),
      colorBoard(rules::columnsForWidth(areaWidth, cellSize), rules::rowsForHeight(areaHeight, cellSize)) {
  numColumns = colorBoard.width();
  numRows = colorBoard.height();
}

GameBoard::~GameBoard() = default;

void GameBoard::destroyTree() {
  engine::Group::destroyTree();
  // A removed board fires nothing more. Its continuations and ice steps are
  // owned by it and have ended with it; the combo timer stops here.
  if (comboTimer) {
    comboTimer->resume();
    comboTimer->stop();
  }
  colorBoard.visitCells([](const CellPtr& cell) { cell->timerIceBlock.reset(); });
}

void GameBoard::moveThenCheck() {
  updateCellsPosition(engine::owned(*this, [](GameBoard& board) { board.checkBoard(); }));
}

void GameBoard::build() {
  for (int i = 1; i <= numRows + 1; ++i) {
    auto row = TextureManager::getSprite("row.png");
    insert(row);
    row->setPosition(spriteWidth(*row) * row->anchorX(), (i - 0.5) * cellSize);
    rowBackgrounds.push_back(row);
  }
  const double lineX = boardToScreen(1, numColumns / 2 + 1).x;
  for (const auto& color : colors) {
    const std::string word(colorWord(color));
    auto guide = TextureManager::getSprite(word + "_line.png");
    insert(guide);
    if (guide->height() > 0) guide->setYScale(areaHeight / guide->height());
    guide->setPosition(lineX, areaHeight * guide->anchorY());
    guide->setVisible(false);
    guideLines[color] = guide;
  }
  for (const auto& color : colors) {
    const std::string word(colorWord(color));
    auto bottom = TextureManager::getSprite(word + "_bottom.png");
    insert(bottom);
    bottom->setPosition(lineX, areaHeight - spriteHeight(*bottom) * (1 - bottom->anchorY()));
    bottom->setVisible(false);
    bottomLines[color] = bottom;
  }
  currentGuideLine = guideLines["r"];
  currentBottomLine = bottomLines["r"];
  currentBottomLine->setVisible(true);
  currentColor = "r";
  forcedCount = 0;
  checksSinceShot = 0;
  nextColor = randomColor();
  nextColorCursor();
  // Over the row backgrounds, under the lines and the cells.
  danger = std::make_unique<DangerWarning>(*this, rowBackgrounds.size(), numColumns, numRows, cellSize, boardMargin);
  comboTimer = std::make_unique<MyTimer>(MyTimerParams{"comboTimer", 1000, 0});
  // The timer is the board's own member: its listener cannot outlive the board.
  comboTimer->addEventListener("onComplete", [this](const engine::Event&) { chainCombo = 0; });
}

std::string GameBoard::randomColor() const { return paletteAt(randomInt(1, 5)); }

void GameBoard::dispatch(const std::string& name, engine::Json fields) {
  engine::Event event;
  event.name = name;
  event.fields = std::move(fields);
  dispatchEvent(std::move(event));
}

// --- geometry and touch -----------------------------------------------------

void GameBoard::updatePosition() {
  const engine::Bounds b = contentBounds();
  xMin = b.xMin;
  yMin = b.yMin;
  snapRowSeams();
}

// At a scaled cell size the rows' edges fall between pixels, and a renderer
// that rounds each picture on its own leaves a dark line where two rows meet.
// Each seam moves to a whole pixel (a quarter past it, so rounding down lands
// on it), and each row reaches a pixel past the next one's top, under it. The
// board's outer edges stay, so its bounds, cells and touch mapping do not move.
void GameBoard::snapRowSeams() {
  const std::size_t n = rowBackgrounds.size();
  if (n == 0 || cellSize <= 0) return;
  const double y0 = localToContent(0, 0).y;
  const double pixelsPerUnit = (localToContent(0, cellSize).y - y0) / cellSize;
  if (!(pixelsPerUnit > 0)) return;
  const double pixel = 1 / pixelsPerUnit;
  std::vector<double> seam(n + 1);  // board y of each row's top; the last is the foot
  seam[0] = 0;
  seam[n] = static_cast<double>(n) * cellSize;
  for (std::size_t i = 1; i < n; ++i) {
    const double onScreen = std::round(localToContent(0, static_cast<double>(i) * cellSize).y);
    seam[i] = contentToLocal(0, onScreen).y;
  }
  for (std::size_t i = 0; i < n; ++i) {
    auto& row = *rowBackgrounds[i];
    if (row.height() <= 0) continue;
    const double top = i == 0 ? seam[0] : seam[i] + pixel / 4;
    const double bottom = i + 1 == n ? seam[n] : seam[i + 1] + pixel;
    row.setYScale((bottom - top) / row.height());
    row.setY(top + (bottom - top) * row.anchorY());
  }
}

engine::Point GameBoard::boardToScreen(int row, int column) const {
  return {boardMargin + (column - 0.5) * cellSize, (row - 0.5) * cellSize};
}

std::pair<int, int> GameBoard::screenToBoard(double x, double y) const {
  const int row = static_cast<int>(std::ceil((y - yMin) / cellSize));
  int column = static_cast<int>(std::ceil((x - xMin - boardMargin) / cellSize));
  column = std::clamp(column, 1, std::max(1, numColumns));
  return {row, column};
}

void GameBoard::initTouchReceiver() {
  addTouchListener([this](const engine::TouchEvent& e) { return onTouchReceive(e); });
}

bool GameBoard::onTouchReceive(const engine::TouchEvent& e) {
  auto keep = shared_from_this();
  switch (e.phase) {
    case engine::TouchPhase::Began:
      currentGuideLine->setVisible(true);
      updateGuideLinePosition(e.x, e.y);
      break;
    case engine::TouchPhase::Moved:
      updateGuideLinePosition(e.x, e.y);
      break;
    case engine::TouchPhase::Ended:
    case engine::TouchPhase::Cancelled:
      if (colorBoard.getBoardHeight() < numRows && isOpenFire) {
        currentGuideLine->setVisible(false);
        dropColorCell(currentColor, screenToBoard(e.x, e.y).second);
      }
      break;
  }
  return true;
}

void GameBoard::showGuideAt(int column) {
  const engine::Point at = localToContent(boardToScreen(1, std::clamp(column, 1, std::max(1, numColumns))).x, 0);
  updateGuideLinePosition(at.x, at.y);
}

int GameBoard::guideColumn() const {
  const int column = static_cast<int>(std::lround((currentGuideLine->x() - boardMargin) / cellSize + 0.5));
  return std::clamp(column, 1, std::max(1, numColumns));
}

void GameBoard::updateGuideLinePosition(double x, double y) {
  const int column = screenToBoard(x, y).second;
  if (!currentGuideLine->isVisible()) currentGuideLine->setVisible(true);
  const double cx = boardToScreen(1, column).x;
  currentGuideLine->setX(cx);
  currentBottomLine->setX(cx);
}

// --- colours and the shot ----------------------------------------------------

void GameBoard::changeColor(const std::string& color) {
  auto guide = guideLines.find(color);
  auto bottom = bottomLines.find(color);
  if (guide == guideLines.end() || bottom == bottomLines.end()) {
    throw std::invalid_argument("GameBoard: not a palette colour: " + color);
  }
  const bool guideShown = currentGuideLine->isVisible();
  const double guideX = currentGuideLine->x();
  for (auto& [c, line] : guideLines) line->setVisible(false);
  guide->second->setVisible(guideShown);
  guide->second->setX(guideX);
  currentGuideLine = guide->second;

  const bool bottomShown = currentBottomLine->isVisible();
  const double bottomX = currentBottomLine->x();
  const double bottomY = currentBottomLine->y();
  for (auto& [c, line] : bottomLines) line->setVisible(false);
  bottom->second->setVisible(bottomShown);
  bottom->second->setPosition(bottomX, bottomY);
  currentBottomLine = bottom->second;

  currentColor = color;
  dispatch("changeColor", {{"color", color}});
}

void GameBoard::selectNextColor() {
  if (forcedCount >= 1) return;
  cursorSlot() = std::string(nextPaletteColor(nextColorCursor()));
  nextColor = *cursorSlot();
  dispatch("nextColor", {{"color", nextColor}, {"count", forcedCount}});
}

std::shared_ptr<ColorCell> GameBoard::createCellObject(const CellPtr& record, double x, double y) {
  auto cell = ColorCell::create(record);
  insert(cell);
  cell->setPosition(x, y);
  return cell;
}

void GameBoard::dropColorCell(const std::string& color, int column) {
  if (colorBoard.getBoardHeight() >= numRows) return;
  if (column < 1 || column > numColumns) return;
  playBoardSound("shot");
  CellPtr record = makeCell(color, column);
  if (!colorBoard.dropColorCell(record)) return;
  const engine::Point start = boardToScreen(numRows, column);
  createCellObject(record, start.x, start.y);
  checksSinceShot = 0;
  updateCellsPosition(engine::owned(*this, [record](GameBoard& board) { board.checkBoard(record); }));

  if (forcedCount >= 1) {
    --forcedCount;
    changeColor(forcedColor);
    nextColor = forcedCount > 0 ? forcedColor : randomColor();
  } else {
    changeColor(nextColor);
    nextColor = randomColor();
  }
  dispatch("nextColor", {{"color", nextColor}, {"count", forcedCount}});
}

void GameBoard::updateCellsPosition(Then then) {
  // Records whose display object has gone (a removal finished but its pass was
  // overtaken) leave the grid before anything moves.
  std::vector<CellPtr> ghosts;
  colorBoard.visitCells([&](const CellPtr& cell) {
    if (!ColorCell::of(*cell)) ghosts.push_back(cell);
  });
  if (!ghosts.empty()) removeFromGrid(ghosts);

  // A cell on its way out is left to finish: its pass completes, scores and
  // compacts on its own, so a new row never cuts a removal short.
  std::vector<CellPtr> cells;
  colorBoard.visitCells([&](const CellPtr& cell) {
    if (!ColorCell::of(*cell)->isRemoving()) cells.push_back(cell);
  });
  if (cells.empty()) {
    if (then) then();
    return;
  }
  auto count = std::make_shared<int>(static_cast<int>(cells.size()));
  auto done = std::make_shared<Then>(std::move(then));
  for (const auto& cell : cells) {
    const engine::Point p = boardToScreen(cell->row, cell->column);
    ColorCell::of(*cell)->moveTo(p.x, p.y, engine::owned(*this, [count, done](GameBoard& board) {
      board.isOpenFire = false;
      if (--*count == 0 && *done) (*done)();
    }));
  }
}

void GameBoard::initGameBoard(const nlohmann::json& snapshot) {
  colorBoard.setData(snapshot);
  std::vector<CellPtr> cells;
  colorBoard.visitCells([&](const CellPtr& cell) { cells.push_back(cell); });
  for (const auto& cell : cells) {
    cell->locked = false;
    cell->inserted = false;
    const engine::Point p = boardToScreen(cell->row, cell->column);
    auto object = createCellObject(cell, p.x, p.y);
    if (cell->isBlocked && (*cell->isBlocked == 1 || *cell->isBlocked == 2)) {
      object->addIceBlock(*cell->isBlocked);
    } else {
      cell->isBlocked.reset();
    }
  }
  if (enableBonus || enableNoel) {
    for (const auto& cell : cells) {
      if (cell->bonus || cell->color == clockColor) listenSpecial(cell);
      if (cell->color == clockColor) comboBonus = true;
    }
  }
  moveThenCheck();
}

void GameBoard::pause() {
  comboTimer->stop();
  danger->clear();
  currentBottomLine->setVisible(false);
  currentGuideLine->setVisible(false);
}

// --- the board check -----------------------------------------------------------

void GameBoard::checkBoard(const CellPtr& droppedCell) {
  auto keep = shared_from_this();
  isOpenFire = false;
  ++checksSinceShot;
  if (reopenBonus_) {
    reopenBonus_ = false;
    isOpenBonus = true;
  }

  std::vector<CellGroup> groups;
  colorBoard.visitCells([&](const CellPtr& cell) {
    if (cell->bonus) return;
    CellGroup group;
    colorBoard.findCellsWithColor(cell->row, cell->column, cell->color, group);
    if (group.size() >= 3) {
      for (const auto& member : group.cells) member->locked = true;
      groups.push_back(std::move(group));
    }
  });
  // Counted before anything is removed.
  const int height = colorBoard.getBoardHeight();
  const int newSlowCondition = rules::slowConditionFor(height, numRows);
  danger->update(height);

  if (!groups.empty()) {
    comboTimer->stop();
    comboTimer->start();
    ++chainCombo;
    if (chainCombo > 1) {
      const CellPtr& first = groups.front().cells.front();
      const engine::Point p = boardToScreen(first->row, first->column);
      showComboEffect(chainCombo, p.x, p.y);
      if (chainCombo >= slowCondition && (enableBonus || enableNoel) && !comboBonus) makeClockCell(groups.front());
    }
    crackIce(groups);
    slowCondition = newSlowCondition;
    removeCells(std::move(groups), droppedCell);
    return;
  }

  slowCondition = newSlowCondition;
  // A pass still running ends with a check of its own; only that one may open
  // the gate or end the game (its cells still count in the height now).
  if (passesInFlight_ > 0 || isOver) return;
  if (checksSinceShot == 1) chainCombo = 0;
  isOpenFire = true;
  if (height >= numRows) {
    engine::log("GameBoard: game over\n" + colorBoard.dump());
    gameOver();
  }
}

void GameBoard::makeClockCell(CellGroup& group) {
  if (group.empty()) return;
  CellPtr first = group.cells.front();
  auto object = ColorCell::of(*first);
  if (!object) return;
  group.cells.erase(group.cells.begin());
  group.members.erase(first.get());
  if (first->isBlocked) {
    if (auto ice = ColorCell::iceOf(*first)) ice->removeSelf();
    first->iceBlock.reset();
    first->isBlocked.reset();
    // Its pending ice step would unlock the record before its next move.
    cancelIceStep(*first);
  }
  object->comboTransform(nullptr);
  listenSpecial(first);
  comboBonus = true;
}

void GameBoard::crackIce(std::vector<CellGroup>& groups) {
  int cracked = 0;
  for (auto& group : groups) {
    for (std::size_t i = group.cells.size(); i-- > 0;) {
      CellPtr cell = group.cells[i];
      if (!cell->isBlocked || *cell->isBlocked <= 0) continue;
      if (auto ice = ColorCell::iceOf(*cell)) ice->playBreak();
      if (!cracked++) playBoardSound(SoundCues::nameOf(SoundCue::IceCrack));
      cell->isBlocked = *cell->isBlocked - 1;
      cell->locked = true;
      cancelIceStep(*cell);
      std::weak_ptr<Cell> weakCell = cell;
      // Owned by the board: it ends when the board goes.
      cell->timerIceBlock = app().timer().performWithDelay(*this, 500, [this, weakCell] {
        if (auto c = weakCell.lock()) iceStep(c);
      });
      group.cells.erase(group.cells.begin() + static_cast<std::ptrdiff_t>(i));
      group.members.erase(cell.get());
    }
  }
}

void GameBoard::iceStep(const CellPtr& cell) {
  cell->timerIceBlock.reset();
  auto object = ColorCell::of(*cell);
  if (!object || !standsInGrid(cell)) return;
  // A cell already being removed stays locked: no other check may take it.
  if (!object->isRemoving()) cell->locked = false;
  if (auto ice = ColorCell::iceOf(*cell)) {
    if (cell->isBlocked && *cell->isBlocked > 0) {
      ice->showLayers(*cell->isBlocked);
    } else {
      ice->removeSelf();
      cell->iceBlock.reset();
      cell->isBlocked.reset();
    }
  } else {
    cell->isBlocked.reset();
  }
}

void GameBoard::removeCells(std::vector<CellGroup> groups, const CellPtr& droppedCell) {
  isOpenFire = false;
  const double now = nowMs();
  auto& last = lastMatchSlot();
  const bool again = last && now - *last < 1000;
  playBoardSound(again && randomInt(1, 2) == 2 ? "match_2" : "match_1", SoundCues::nameOf(SoundCue::Match, chainCombo));
  last = now;

  auto pass = std::make_shared<Pass>();
  ++passesInFlight_;
  pass->groups = std::move(groups);
  for (const auto& g : pass->groups) pass->remaining += static_cast<int>(g.size());
  // One extra count held until every animation has started, so that a cell
  // that finishes at once cannot end the pass early.
  pass->remaining += 1;

  auto cellDone = [pass](GameBoard& board) {
    if (--pass->remaining == 0) board.finishPass(pass);
  };

  for (std::size_t gi = 0; gi < pass->groups.size(); ++gi) {
    CellGroup& group = pass->groups[gi];
    if (group.empty()) continue;
    const TextPosition position = findPositionForTransitionText(group.cells);
    if (enableBonus && group.getBonus) {
      formBonus(pass, gi, droppedCell, position);
      continue;
    }
    const int size = static_cast<int>(group.size());
    auto left = std::make_shared<int>(size + 1);
    auto groupDone = [left, size, position](GameBoard& board) {
      if (--*left == 0) board.onScore(size, "normal", position.x, position.y);
    };
    const std::vector<CellPtr> members = group.cells;
    for (const auto& member : members) {
      auto step = engine::owned(*this, [groupDone, cellDone](GameBoard& board) {
        groupDone(board);
        cellDone(board);
      });
      if (auto object = ColorCell::of(*member)) {
        object->removeCell(step);
      } else {
        step();
      }
    }
    groupDone(*this);
  }
  cellDone(*this);
}

void GameBoard::formBonus(const std::shared_ptr<Pass>& pass, std::size_t groupIndex, const CellPtr& droppedCell,
                          TextPosition position) {
  CellGroup& group = pass->groups[groupIndex];
  const int n = static_cast<int>(group.size());
  CellPtr chosen;
  if (droppedCell && group.contains(droppedCell)) {
    chosen = droppedCell;
  } else {
    chosen = group.cells[static_cast<std::size_t>(std::max(1, n / 2) - 1)];
  }
  chosen->bonus = *group.getBonus;
  listenSpecial(chosen);
  group.cells.erase(std::find(group.cells.begin(), group.cells.end(), chosen));
  group.members.erase(chosen.get());
  --pass->remaining;

  const engine::Point target = boardToScreen(chosen->row, chosen->column);
  const std::string color = chosen->color;
  auto left = std::make_shared<int>(static_cast<int>(group.cells.size()) + 1);
  auto groupDone = [left, n, chosen, color, position](GameBoard& board) {
    if (--*left != 0) return;
    playBoardSound("bonus_appear");
    board.onScore(n, "normal", position.x, position.y);
    if (board.standsInGrid(chosen)) {
      board.colorBoard.setBonus(chosen->row, chosen->column, color, n);
    }
    chosen->bonus = n;
    if (auto object = ColorCell::of(*chosen)) object->bonusTransform();
    const engine::Point p = board.boardToScreen(chosen->row, chosen->column);
    board.dispatch("getBonus", {{"bonus", n}, {"color", color}, {"x", p.x}, {"y", p.y}});
  };
  auto cellDone = [pass](GameBoard& board) {
    if (--pass->remaining == 0) board.finishPass(pass);
  };
  const std::vector<CellPtr> members = group.cells;
  for (const auto& member : members) {
    dispatch("startGetBonus", {{"bonus", *chosen->bonus}, {"color", color}});
    auto step = engine::owned(*this, [groupDone, cellDone](GameBoard& board) {
      groupDone(board);
      cellDone(board);
    });
    if (auto object = ColorCell::of(*member)) {
      object->transitionBonus(target.x, target.y, step);
    } else {
      step();
    }
  }
  groupDone(*this);
}

void GameBoard::finishPass(const std::shared_ptr<Pass>& pass) {
  --passesInFlight_;
  removeFromGrid(joinedTotalCells(pass->groups));
  moveThenCheck();
}

void GameBoard::removeFromGrid(const std::vector<CellPtr>& cells) {
  std::vector<CellPtr> present;
  for (const auto& cell : cells) {
    if (standsInGrid(cell)) present.push_back(cell);
  }
  if (!present.empty()) colorBoard.removeCells(present);
}

bool GameBoard::standsInGrid(const CellPtr& cell) const {
  return colorBoard.contains(cell->row, cell->column) && colorBoard.get(cell->row, cell->column) == cell;
}

void GameBoard::disposeCell(const CellPtr& cell) {
  cancelIceStep(*cell);
  auto object = ColorCell::of(*cell);
  // One on its way out finishes its removal (its pass waits for it) and goes then.
  if (object && object->isRemoving()) return;
  if (object) object->removeSelf();
  cell->displayObject.reset();
  cell->iceBlock.reset();
  cell->locked = false;
}

std::vector<CellPtr> GameBoard::joinedTotalCells(const std::vector<CellGroup>& groups) {
  std::vector<CellPtr> all;
  for (const auto& g : groups) all.insert(all.end(), g.cells.begin(), g.cells.end());
  return all;
}

GameBoard::TextPosition GameBoard::findPositionForTransitionText(const std::vector<CellPtr>& cells) const {
  TextPosition out;
  if (cells.empty()) return out;
  double x0 = std::numeric_limits<double>::max(), y0 = x0;
  double x1 = std::numeric_limits<double>::lowest(), y1 = x1;
  double firstW = cellSize, firstH = cellSize;
  if (auto object = ColorCell::of(*cells.front())) {
    const engine::Bounds b = object->contentBounds();
    firstW = b.width();
    firstH = b.height();
  }
  for (const auto& cell : cells) {
    engine::Point p = boardToScreen(cell->row, cell->column);
    if (auto object = ColorCell::of(*cell)) p = {object->x(), object->y()};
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

rules::Score GameBoard::getScore(int size, const std::string& type) const {
  return rules::scoreFor(size, type == "bonus", chainCombo);
}

void GameBoard::onScore(int size, const std::string& type, double x, double y) {
  const rules::Score s = getScore(size, type);
  score += s.total();
  dispatch("onScore", {{"normal", s.normal}, {"bonus", s.bonus}, {"combo", s.combo}, {"total", score}, {"x", x}, {"y", y}});
}

void GameBoard::showComboEffect(int chain, double x, double y) {
  dispatch("scoreEffect", {{"type", "combo"}, {"id", chain}, {"x", x}, {"y", y}});
  playBoardSound("clink");
}

// --- new rows and game over -----------------------------------------------------

void GameBoard::createRandomCells() {
  playBoardSound("newrow");
  createSelectiveCells();
}

void GameBoard::createSelectiveCells() {
  auto keep = shared_from_this();
  std::vector<CellPtr> row = chooseNewRow(colorBoard, random());
  // Reseeded from the clock as the rules ask, mixed with the current state so
  // that two rows in one frame differ and a seeded headless run stays repeatable.
  seedRandom(static_cast<std::uint32_t>(static_cast<long long>(nowMs())) ^ random()());
  for (int c = 1; c <= numColumns; ++c) {
    CellPtr cell = row[static_cast<std::size_t>(c - 1)];
    if (CellPtr pushed = colorBoard.insertCell(cell, 1, c)) disposeCell(pushed);
    const engine::Point p = boardToScreen(-1, c);
    createCellObject(cell, p.x, p.y);
    if (enableNoel) rollIce(cell);
  }
  moveThenCheck();
}

void GameBoard::rollIce(const CellPtr& cell) {
  const int layers = rules::iceLayersForRoll(randomInt(1, 100));
  if (layers == 0) return;
  if (auto object = ColorCell::of(*cell)) {
    object->addIceBlock(layers);
    cell->isBlocked = layers;
  }
}

void GameBoard::gameOver() {
  // The board takes nothing more: no shot, no bonus or clock tap, no second end.
  isOver = true;
  isOpenFire = false;
  dispatch("gameOver", {{"score", score}});
  pause();
  score = 0;
}

// --- bonus and clock cells ------------------------------------------------------

void GameBoard::listenSpecial(const CellPtr& cell) {
  auto object = ColorCell::of(*cell);
  if (!object || object->boardListens) return;
  object->boardListens = true;
  // The listener sits on the cell but acts on the board: the board owns it.
  engine::EventListener handler = engine::owned(*this, [](GameBoard& board, const engine::Event& e) {
    const CellPtr* record = std::any_cast<CellPtr>(&e.data);
    if (!record || !*record) return;
    // The tap on a special cell ends the aim: the line goes, whatever the tap sets off.
    board.currentGuideLine->setVisible(false);
    if (e.name == "bonusTouched") {
      board.bonusTouched(*record, e.fields.value("xTouch", 0.0), e.fields.value("yTouch", 0.0));
    } else {
      board.comboTouched(*record);
    }
  });
  object->addEventListener("bonusTouched", handler);
  object->addEventListener("comboTouched", handler);
}

void GameBoard::showBonusEffect(const std::string& color, double x, double y) {
  dispatch("scoreEffect", {{"type", "bonus"}, {"id", color}, {"x", x}, {"y", y}});
  playBoardSound("bonus_appear");
}

void GameBoard::playSpark(double y) { dispatch("playSpark", {{"y", y}}); }

void GameBoard::bonusTouched(const CellPtr& cell, double, double) {
  if (!isOpenBonus || !isOpenFire) return;
  if (!standsInGrid(cell)) return;
  auto keep = shared_from_this();
  const engine::Point p = boardToScreen(cell->row, cell->column);
  showBonusEffect(cell->color, p.x, p.y);
  playBoardSound("bonus_appear");
  BonusCollection taken = collectBonusCells(colorBoard, cell->color, cell->row, cell->column);
  if (taken.caughtClock) comboBonus = false;
  if (cell->color == "o") {
    const double sparkY = boardToScreen(taken.sparkRow, 1).y - cellSize / 2;
    dropBonusCell(std::move(taken.cells), sparkY);
  } else if (cell->color == "p") {
    removeBonusCell(std::move(taken.cells), [](GameBoard& board) {
      board.forcedColor = board.nextColor;
      board.forcedCount = 5;
      board.dispatch("nextColor", {{"color", board.nextColor}, {"count", 5}});
    });
  } else {
    removeBonusCell(std::move(taken.cells), nullptr);
  }
}

void GameBoard::onPauseEffect(const std::string& type) {
  comboTimer->pause();
  dispatch("onPause", {{"type", type}});
}

void GameBoard::onResumeEffect(const std::string& type) {
  comboTimer->resume();
  dispatch("onResume", {{"type", type}});
}

void GameBoard::removeBonusCell(std::vector<CellPtr> list, Step followUp) {
  runBonusRemoval("bonusRemove", std::move(list), nullptr,
                  [this](ColorCell& object, const std::vector<CellPtr>& cells, std::size_t i, Then done) {
                    // Each cell chases the next along the list; the last stays put.
                    const CellPtr& next = cells[std::min(i + 1, cells.size() - 1)];
                    const engine::Point target = boardToScreen(next->row, next->column);
                    object.bonusRemoveTransition(target.x, target.y, static_cast<int>(i) + 1, std::move(done));
                  },
                  std::move(followUp));
}

void GameBoard::dropBonusCell(std::vector<CellPtr> list, double sparkY) {
  chainCombo = 0;
  runBonusRemoval("bonusDrop", std::move(list), [sparkY](GameBoard& board) { board.playSpark(sparkY); },
                  [](ColorCell& object, const std::vector<CellPtr>&, std::size_t i, Then done) {
                    object.fallingCell(static_cast<int>(i) + 1, std::move(done));
                  },
                  nullptr);
}

void GameBoard::runBonusRemoval(const std::string& type, std::vector<CellPtr> list, const Step& afterSound,
                                const BonusAnimation& animate, Step followUp) {
  isOpenFire = false;
  isOpenBonus = false;
  playBoardSound("match_2");
  if (afterSound) afterSound(*this);
  const int n = static_cast<int>(list.size());
  const TextPosition position = findPositionForTransitionText(list);
  onPauseEffect(type);
  ++passesInFlight_;
  auto cells = std::make_shared<std::vector<CellPtr>>(std::move(list));
  // One extra count held until every animation has started.
  auto left = std::make_shared<int>(n + 1);
  Then done = engine::owned(*this, [type, left, n, position, cells, followUp](GameBoard& board) {
    if (--*left != 0) return;
    --board.passesInFlight_;
    board.onResumeEffect(type);
    board.onScore(n, "bonus", position.x, position.y);
    board.removeFromGrid(*cells);
    if (followUp) followUp(board);
    // The next check opens the bonus gate, even when a newer move (a row let
    // through at "onResume") takes over from this one.
    board.reopenBonus_ = true;
    board.moveThenCheck();
  });
  for (std::size_t i = 0; i < cells->size(); ++i) {
    if (auto object = ColorCell::of(*(*cells)[i])) {
      animate(*object, *cells, i, done);
    } else {
      done();
    }
  }
  done();
}

void GameBoard::comboTouched(const CellPtr& cell) {
  if (!isOpenFire || !isOpenCombo) return;
  auto object = ColorCell::of(*cell);
  if (!object) return;
  auto keep = shared_from_this();
  isOpenFire = false;
  playBoardSound(SoundCues::nameOf(SoundCue::ClockTap));
  removeFromGrid({cell});
  ++passesInFlight_;
  object->removeCombo(engine::owned(*this, [](GameBoard& board) {
    --board.passesInFlight_;
    board.dispatch("onSlow");
    board.updateCellsPosition(engine::owned(board, [](GameBoard& again) {
      again.checkBoard();
      again.isOpenCombo = true;
    }));
  }));
}

}  // namespace tintara
