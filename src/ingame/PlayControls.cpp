/*
 * Plays the scene by injecting touches at points worked out from its board and buttons, so shots
 * and presses take the same path as a finger's. Aiming only moves the guide, and shooting then
 * taps in the guide's column. The highlight is a weak reference to one special cell, checked
 * against the grid again at each use, and update() brings the ring into line with it. The scene is
 * held weakly too, and the actions do nothing once it is gone.
 */
#include "ingame/PlayControls.h"

#include <algorithm>
#include <vector>

#include "core/ColorCell.h"
#include "model/Colors.h"
#include "engine/Engine.h"
#include "ingame/IngameScene.h"
#include "ingame/NextColorCell.h"
#include "ui/ActionButton.h"
#include "ui/Focus.h"
#include "ui/Globals.h"
#include "ui/ScreenInventory.h"

namespace tintara {
namespace {

engine::Point centreOf(const engine::DisplayObject& o) {
  const engine::Bounds b = o.contentBounds();
  return {(b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2};
}

bool isSpecial(const Cell& cell) { return cell.bonus.has_value() || cell.color == clockColor; }

// The special cells standing in the grid, row by row from the top, each row from the left.
std::vector<CellPtr> specialCells(const GameBoard& board) {
  std::vector<CellPtr> out;
  for (int r = 1; r <= board.numRows(); ++r) {
    for (int c = 1; c <= board.numColumns(); ++c) {
      if (!board.grid().contains(r, c)) continue;
      const CellPtr& cell = board.grid().get(r, c);
      // A cell without a display object is left out, since the ring and the tap both need its
      // bounds.
      if (cell && isSpecial(*cell) && ColorCell::of(*cell)) out.push_back(cell);
    }
  }
  return out;
}

}  // namespace

PlayControls::PlayControls(const std::shared_ptr<IngameScene>& scene) : scene_(scene) {}

PlayControls::~PlayControls() {
  // The ring hangs in the scene's view, so it has to be removed here unless the view has already
  // let it go.
  if (auto ring = ring_.lock()) ring->removeSelf();
}

bool PlayControls::inPlay(const IngameScene& scene) {
  if (scene.isLeft || !scene.playing || scene.showResult || !scene.gameBoard || !scene.game() || scene.game()->isOver()) return false;
  if (isTouchBlocked() || app().alerts().isShowing()) return false;
  return popupsOnScreen(app().stage()).empty();
}

bool PlayControls::tapAt(double x, double y) {
  engine::TouchEvent e;
  e.phase = engine::TouchPhase::Began;
  e.x = x;
  e.y = y;
  e.id = kTouchId;
  const bool began = app().injectTouch(e);
  e.phase = engine::TouchPhase::Ended;
  // The end is injected first in the expression: with began on the left, a handled start would
  // short-circuit it and leave the touch without its end.
  return app().injectTouch(e) || began;
}

void PlayControls::aim(int step) {
  auto scene = scene_.lock();
  if (!scene || !scene->gameBoard) return;
  GameBoard& board = *scene->gameBoard;
  board.showGuideAt(board.guideColumn() + step);
}

bool PlayControls::shoot() {
  auto scene = scene_.lock();
  if (!scene || !scene->gameBoard) return false;
  GameBoard& board = *scene->gameBoard;
  // The foot row, where only a travelling shot passes, as a finger lifts there.
  const engine::Point foot = board.boardToScreen(board.numRows(), board.guideColumn());
  // boardToScreen answers in the board's own coordinates, while tapAt takes content coordinates.
  const engine::Point at = board.localToContent(foot.x, foot.y);
  return tapAt(at.x, at.y);
}

bool PlayControls::tapNextColor() {
  auto scene = scene_.lock();
  if (!scene || !scene->nextColor) return false;
  const engine::Point at = centreOf(*scene->nextColor);
  return tapAt(at.x, at.y);
}

bool PlayControls::pause() {
  auto scene = scene_.lock();
  if (!scene || !scene->btnPause || !scene->btnPause->isVisible()) return false;
  const engine::Point at = centreOf(*scene->btnPause);
  return tapAt(at.x, at.y);
}

CellPtr PlayControls::liveHighlight() {
  auto scene = scene_.lock();
  CellPtr cell = cell_.lock();
  if (!scene || !scene->gameBoard || !cell) return nullptr;
  const GameBoard& board = *scene->gameBoard;
  // The range check comes first so that get is never asked for a place outside the grid. Comparing
  // pointers tells this cell from another that has since taken its place.
  const bool stands = board.grid().contains(cell->row, cell->column) && board.grid().get(cell->row, cell->column) == cell;
  if (!stands || !isSpecial(*cell) || !ColorCell::of(*cell)) return nullptr;
  return cell;
}

void PlayControls::cycleHighlight() {
  auto scene = scene_.lock();
  if (!scene || !scene->gameBoard) return;
  const auto cells = specialCells(*scene->gameBoard);
  if (cells.empty()) {
    dropHighlight();
    return;
  }
  CellPtr now = liveHighlight();
  auto it = now ? std::find(cells.begin(), cells.end(), now) : cells.end();
  // Steps through the cells in reading order and wraps: with A, B and C the turns go A, B, C, A.
  // Without a live highlight it starts at the first cell.
  cell_ = (it == cells.end() || std::next(it) == cells.end()) ? cells.front() : *std::next(it);
  update();
}

bool PlayControls::tapHighlight() {
  CellPtr cell = liveHighlight();
  if (!cell) return false;
  auto object = ColorCell::of(*cell);
  // Dropped before the tap, which may change the board; object keeps the cell's display object
  // alive so its centre can still be read. The result is true whether or not the touch was
  // handled.
  dropHighlight();
  const engine::Point at = centreOf(*object);
  tapAt(at.x, at.y);
  return true;
}

bool PlayControls::dropHighlight() {
  // Asks only whether the cell still exists, not whether it still stands in the grid, so this can
  // be true when hasHighlight() is false.
  const bool had = !cell_.expired();
  cell_.reset();
  if (auto ring = ring_.lock()) ring->setVisible(false);
  return had;
}

bool PlayControls::hasHighlight() { return liveHighlight() != nullptr; }

std::optional<std::pair<int, int>> PlayControls::highlighted() {
  CellPtr cell = liveHighlight();
  if (!cell) return std::nullopt;
  return std::make_pair(cell->row, cell->column);
}

void PlayControls::update() {
  auto scene = scene_.lock();
  if (!scene) return;
  CellPtr cell = liveHighlight();
  // Forgets a cell that exists but no longer qualifies, so the highlight cannot come back by
  // itself later.
  if (!cell && !cell_.expired()) cell_.reset();
  auto ring = ring_.lock();
  if (!cell) {
    if (ring) ring->setVisible(false);
    return;
  }
  // The ring is made at the first highlight and reused, then made again if it has been destroyed.
  if (!ring || ring->isDestroyed()) {
    ring = makeFocusRing(scene->view());
    ring->setName("highlightRing");
    ring_ = ring;
  }
  // Above the board and the pops, in the view's own coordinates (the content's).
  ring->toFront();
  fitFocusRing(*ring, ColorCell::of(*cell)->contentBounds());
  ring->setVisible(true);
}

}  // namespace tintara
