/*
 * Keeps one translucent rectangle inside the board's group, fits it to the empty rows at each
 * height update, and passes a change of state to the cue and the listener through a single setter.
 */
#include "core/DangerWarning.h"

#include <algorithm>

#include "core/BoardSound.h"
#include "engine/Engine.h"
#include "ui/Globals.h"
#include "ui/SoundCues.h"

namespace tintara {

namespace {
// A red wash over the free rows, light enough to keep the row art readable.
constexpr double kTint[4] = {235, 40, 40, 56};
}  // namespace

DangerWarning::DangerWarning(engine::Group& board, std::size_t layer, int columns, int rows, double cellSize,
                             double margin)
    : rows_(rows), cellSize_(cellSize) {
  auto tint = std::make_shared<engine::Rect>(app().display().context(), columns * cellSize, cellSize);
  tint->setAnchor(0, 0);
  tint->setPosition(margin, 0);
  tint->setFillColor(kTint[0], kTint[1], kTint[2], kTint[3]);
  tint->setVisible(false);
  tint->setName("dangerTint");
  board.insert(std::min(layer, board.numChildren()), tint);
  tint_ = tint;
}

DangerWarning::~DangerWarning() {
  if (on_ && listener_) listener_(false);
}

void DangerWarning::update(int height) {
  height_ = std::clamp(height, 0, rows_);
  if (auto tint = tint_.lock()) {
    // With 12 rows and a height of 10, the tint starts 10 cells down and is 2 cells tall.
    tint->setY(height_ * cellSize_);
    tint->setHeight(std::max(0, rows_ - height_) * cellSize_);
  }
  set(inDanger(height_, rows_));
}

void DangerWarning::clear() { set(false); }

void DangerWarning::set(bool on) {
  // Runs even when the state stays the same, because a board filled to its last row is still in
  // danger but has no empty row to tint.
  if (auto tint = tint_.lock()) tint->setVisible(on && rows_ > height_);
  if (on == on_) return;
  on_ = on;
  if (on) playBoardSound(SoundCues::nameOf(SoundCue::Danger));
  if (listener_) listener_(on);
}

}  // namespace tintara
