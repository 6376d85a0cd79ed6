#pragma once
// The display object of one cell record: a square sprite in the cell's colour
// with four looks (normal, active, bonus, combo), the touch handler of bonus
// and clock cells, and the animations with which the board moves, removes and
// transforms cells.
//
// Every animation locks the record and cancels the running one (a cancelled
// animation never calls its continuation). Only moveTo unlocks the record, at
// its end; the others end by destroying the cell: the links between record
// and cell are cut, the continuation runs, then the object is removed.
// Waits are owned by the cell and tween callbacks receive it, so nothing runs
// on a cell that has gone.
#include <functional>
#include <memory>
#include <string>

#include "model/Cell.h"
#include "engine/anim/Timer.h"
#include "engine/anim/Transition.h"
#include "ui/Widget.h"

namespace tintara {

// The ice overlay: states "ice1" (two layers) and "ice2" (one layer), each a
// five-frame sprite played once when its layer breaks. It lives inside the
// cell's display object, so it moves and is destroyed with it.
class IceBlock : public Widget {
 public:
  IceBlock();
  // Shows "ice" + (3 - layers).
  void showLayers(int layers);
  // Plays the sprite of the state shown now.
  void playBreak();
};

class ColorCell : public Widget {
 public:
  using Then = std::function<void()>;

  // Creates the display object of a record and links both ways; the record is
  // locked until its first move ends.
  static std::shared_ptr<ColorCell> create(const CellPtr& record);
  // The display object of a record, or null when it has none (or it is destroyed).
  static std::shared_ptr<ColorCell> of(const Cell& record);
  static std::shared_ptr<IceBlock> iceOf(const Cell& record);

  ColorCell();

  const CellPtr& dataCell() const { return dataCell_; }

  void moveTo(double x, double y, Then then);
  void removeCell(Then then);
  void transitionBonus(double x, double y, Then then);
  void bonusRemoveTransition(double x, double y, int index, Then then);
  void fallingCell(int index, Then then);
  void removeCombo(Then then);
  void comboTransform(Then then);
  // How a matched cell leaves within `ms`: its lit face shrinks and fades and
  // a few sparks of its colour fly out into the board (only the fade under
  // reduced motion). Only the look: it ends nothing and advances nothing.
  void playRemovalLook(double ms);
  static constexpr int kSparks = 5;
  void bonusTransform();

  // The ice overlay, added into this cell.
  std::shared_ptr<IceBlock> addIceBlock(int layers);

  bool isTouchable() const { return touchListener_ != 0; }
  bool isAnimating() const { return currentTransition_.active() || pendingWait_.active(); }
  // A removing animation has started (waits included) and not been cut short
  // by a move: the cell is on its way out, so the board should not move it.
  bool isRemoving() const { return !isDestroyed() && (running_ == Anim::Remove || vanishing_); }
  // Whether the board listens to this cell's touch events already.
  bool boardListens = false;
  // Animations run this many times faster.
  void setSpeed(double speed) { speed_ = speed > 0 ? speed : 1; }

 private:
  enum class Anim { None, Move, Remove };
  void init(const CellPtr& record);
  void attachTouch();
  // Locks the record and cancels what runs; a removal look cut short by a
  // move goes back to the record's own look.
  void beginAnimation(Anim kind);
  void restoreLook();
  void destroy(const Then& then);
  static ColorCell& target(engine::DisplayObject& object);

  CellPtr dataCell_;
  engine::TweenHandle currentTransition_;
  engine::TimerHandle pendingWait_;
  engine::TweenHandle faceFade_;  // the removal look's, on the lit face
  Anim running_ = Anim::None;
  bool vanishing_ = false;  // removeCombo runs; no move stops it
  double speed_ = 1;
  engine::ListenerId touchListener_ = 0;
};

}  // namespace tintara
