#pragma once
// The board's warning that it is nearly full: when the tallest column leaves
// three rows or fewer free, the empty rows take a red tint, the `Danger` cue
// sounds once and the listener hears "on" (the scene pulses its timer bar);
// when the board falls back below that, the tint goes and the listener hears
// "off". It only shows what the board's height says and changes nothing of
// the game. Reduced motion keeps the tint and the sound.
#include <functional>
#include <memory>
#include <vector>

#include "engine/display/Group.h"
#include "engine/display/Shapes.h"

namespace tintara {

class DangerWarning {
 public:
  static constexpr int kRowsLeft = 3;

  // The tint is drawn in `board` at child index `layer` (over the row
  // backgrounds, under the cells), `columns` x `rows` cells of `cellSize`
  // starting `margin` from the left.
  DangerWarning(engine::Group& board, std::size_t layer, int columns, int rows, double cellSize, double margin);

  // The board's height now (its tallest column).
  void update(int height);
  // Off at once, as at the end of a game.
  void clear();

  bool isOn() const { return on_; }
  // The rows tinted now (the empty ones), 0 when off.
  int tintedRows() const { return on_ ? rows_ - height_ : 0; }
  void setListener(std::function<void(bool)> listener) { listener_ = std::move(listener); }
  // A warning still on when the board goes is ended for the listener.
  ~DangerWarning();
  DangerWarning(const DangerWarning&) = delete;
  DangerWarning& operator=(const DangerWarning&) = delete;

  // Danger when at most kRowsLeft rows are free (and the board is not empty).
  static bool inDanger(int height, int rows) { return height > 0 && rows - height <= kRowsLeft; }

 private:
  void set(bool on);
  std::weak_ptr<engine::Rect> tint_;
  int rows_;
  int height_ = 0;
  double cellSize_;
  bool on_ = false;
  std::function<void(bool)> listener_;
};

}  // namespace tintara
