/*
 * Shows the growing chain count as one reused text object and nudges the board on longer chains.
 * Each show() cancels the tweens of the step before, puts the text back to its full state and
 * starts a new pop and a delayed fade, while bump() moves the board from a frame listener. The
 * board's rest height is held in bumpBaseY_ while a bump runs, and endBump() puts the board back
 * there.
 */
#include "ingame/ChainDisplay.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/Engine.h"
#include "engine/anim/Easing.h"
#include "ui/Device.h"
#include "ui/Globals.h"
#include "ui/LayoutGroup.h"
#include "ui/PlayerSettings.h"
#include "ui/PopupStyle.h"

namespace tintara {

namespace {
constexpr double kPopScale = 0.8;  // the new count grows from this to its own size: never drawn larger than set
}  // namespace

// The midpoint of the free band: with the plate's right edge at 200 and the board's at 600, x is
// 400.
engine::Point ChainDisplay::placeFor(const LayoutGroup& gui, double boardTop, double boardRight) {
  const engine::Bounds plate = gui.get("next_bg")->contentBounds();
  return {(plate.xMax + boardRight) / 2, (plate.yMax + boardTop) / 2};
}

ChainDisplay::ChainDisplay(engine::Group& layer, engine::Point place) {
  engine::TextOptions options;
  options.font = popupstyle::kFont;
  options.fontSize = kFontSize * device().deviceScale;
  options.align = engine::TextAlign::Center;
  options.bold = true;
  options.text = textFor(2);
  text_ = app().display().newText(&layer, options);
  text_->setName(kName);
  text_->setTextColor(popupstyle::kTitleGold[0], popupstyle::kTitleGold[1], popupstyle::kTitleGold[2]);
  text_->setPosition(place.x, place.y);
  text_->setVisible(false);
}

ChainDisplay::~ChainDisplay() {
  pop_.cancel();
  fade_.cancel();
  endBump();
}

// The step before may have left the text half grown or half faded, so both tweens are cancelled
// and scale and alpha are set again before new ones start.
void ChainDisplay::show(int chain, const std::shared_ptr<engine::DisplayObject>& board) {
  if (!text_ || text_->isDestroyed()) return;
  pop_.cancel();
  fade_.cancel();
  text_->setText(textFor(chain));
  text_->setVisible(true);
  text_->setAlpha(1);
  text_->setScale(1);
  text_->toFront();
  const bool still = PlayerSettings::reducedMotion();
  if (!still) {
    text_->setScale(kPopScale);
    engine::TweenParams grow;
    grow.time = kPopMs;
    grow.xScale = grow.yScale = 1;
    grow.transition = engine::easing::outQuad;
    pop_ = app().transition().to(text_, std::move(grow));
    if (chain >= kBumpFrom && board) bump(board);
  }
  // The hold starts again with each step, so the fade begins kHoldMs after the latest one. It runs
  // with reduced motion too.
  engine::TweenParams out;
  out.delay = kHoldMs;
  out.time = kFadeMs;
  out.alpha = 0;
  out.onComplete = [](engine::DisplayObject& t) { t.setVisible(false); };
  fade_ = app().transition().to(text_, std::move(out));
}

void ChainDisplay::hide() {
  pop_.cancel();
  fade_.cancel();
  if (text_) text_->setVisible(false);
}

void ChainDisplay::bump(const std::shared_ptr<engine::DisplayObject>& board) {
  // The rest place is read only when no bump of this board runs.
  if (!bumpFrame_.active() || bumped_.lock() != board) {
    endBump();
    bumpBaseY_ = board->y();
  }
  bumped_ = board;
  bumpStart_ = app().runtime().timeMs();
  const double depth = kBumpDepth * device().deviceScale;
  // Down and back on whole pixels, so the rows' seams stay on pixels too.
  bumpFrame_ = app().runtime().addEnterFrame([this, depth](const engine::FrameEvent& e) {
    auto target = bumped_.lock();
    const double t = (e.timeMs - bumpStart_) / kBumpMs;
    if (!target || target->isDestroyed() || t >= 1) {
      endBump();
      return;
    }
    // Half a sine wave: at a depth of 5 the offset is 4 (3.54 rounded) a quarter of the way, 5
    // halfway, and the next quarter brings it back to 4.
    target->setY(bumpBaseY_ + std::round(depth * std::sin(std::numbers::pi * std::clamp(t, 0.0, 1.0))));
  });
}

// The board is moved back before the listener is reset, because an active listener is the sign
// that bumpBaseY_ is valid for this board.
void ChainDisplay::endBump() {
  if (auto board = bumped_.lock(); board && !board->isDestroyed() && bumpFrame_.active()) board->setY(bumpBaseY_);
  bumpFrame_.reset();
}

}  // namespace tintara
