/*
 * Shows one cell of the board and plays its moves, removals and changes of look. init() links the
 * cell and its data record to each other; beginAnimation() locks the record and cancels the stored
 * tween and wait of the animation before, and the end of a move unlocks it. The removals end in
 * destroy(), which unlinks the record, runs the caller's callback and then takes the object off
 * the display. Touches on bonus and clock cells leave as events that carry the record.
 */
#include "core/ColorCell.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "model/Colors.h"
#include "engine/Engine.h"
#include "engine/anim/Easing.h"
#include "engine/display/Shapes.h"
#include "ui/Device.h"
#include "ui/Globals.h"
#include "ui/PlayerSettings.h"
#include "ui/TextureManager.h"

namespace tintara {

namespace {

constexpr const char* kClockSprite = "bonus_clock.png";

// Both branches supply the same four state names, so callers can switch state without asking for
// the colour. Coloured cells carry the clock picture as "combo" from the start, which lets
// comboTransform() change them by a state switch alone.
std::map<std::string, DisplayObjectPtr> cellStates(const std::string& color) {
  auto sprite = [](const std::string& name) -> DisplayObjectPtr { return TextureManager::getSprite(name); };
  if (color == clockColor || !isPaletteColor(color)) {
    return {{"normal", sprite(kClockSprite)},
            {"active", sprite(kClockSprite)},
            {"bonus", sprite(kClockSprite)},
            {"combo", sprite(kClockSprite)}};
  }
  const std::string word(colorWord(color));
  return {{"normal", sprite(word + ".png")},
          {"active", sprite(word + "_active.png")},
          {"bonus", sprite(word + "_bonus.png")},
          {"combo", sprite(kClockSprite)}};
}

// The sparks' colours, near the cells' faces (0-255).
struct Rgb {
  double r, g, b;
};
Rgb sparkColor(const std::string& color) {
  if (color == "r") return {255, 92, 92};
  if (color == "g") return {110, 220, 130};
  if (color == "b") return {90, 170, 255};
  if (color == "o") return {255, 190, 60};
  if (color == "p") return {190, 120, 255};
  return {220, 230, 255};
}

}  // namespace

// A tween callback receives its target; the cell's own tweens target the cell.
ColorCell& ColorCell::target(engine::DisplayObject& object) { return static_cast<ColorCell&>(object); }

IceBlock::IceBlock() : Widget(true) {
  addDisplayStates({{"ice1", TextureManager::getSprite("ice1_anim")}, {"ice2", TextureManager::getSprite("ice2_anim")}});
  setDisplayState("ice1");
}

// The state's number runs against the layers: two layers show "ice1", one shows "ice2". Values
// outside 1 to 2 are clamped.
void IceBlock::showLayers(int layers) { setDisplayState("ice" + std::to_string(3 - std::clamp(layers, 1, 2))); }

void IceBlock::playBreak() {
  if (auto sprite = std::dynamic_pointer_cast<engine::Sprite>(getDisplayState(displayState()))) sprite->play();
}

ColorCell::ColorCell() : Widget(true) {}

// Creation takes two steps because init() calls shared_from_this(), which works only once a
// shared_ptr owns the cell; it would fail in the constructor.
std::shared_ptr<ColorCell> ColorCell::create(const CellPtr& record) {
  auto cell = std::make_shared<ColorCell>();
  cell->init(record);
  return cell;
}

void ColorCell::init(const CellPtr& record) {
  addDisplayStates(cellStates(record->color));
  setDisplayState("normal");
  dataCell_ = record;
  record->displayObject = std::static_pointer_cast<void>(std::static_pointer_cast<engine::DisplayObject>(shared_from_this()));
  // A new cell starts locked; the end of a moveTo() unlocks it.
  record->locked = true;
  if (record->color == clockColor) {
    setDisplayState("combo");
    attachTouch();
  } else if (record->bonus) {
    // A bonus below 5 keeps the normal look but still answers a touch.
    if (*record->bonus >= 5) setDisplayState("bonus");
    attachTouch();
  }
}

// The record does not own the cell, so the pointer may have expired. Null also stands for a cell
// that is still in memory but already destroyed.
std::shared_ptr<ColorCell> ColorCell::of(const Cell& record) {
  auto object = std::static_pointer_cast<ColorCell>(record.displayObject.lock());
  if (!object || object->isDestroyed()) return nullptr;
  return object;
}

std::shared_ptr<IceBlock> ColorCell::iceOf(const Cell& record) {
  auto ice = std::static_pointer_cast<IceBlock>(record.iceBlock.lock());
  if (!ice || ice->isDestroyed()) return nullptr;
  return ice;
}

std::shared_ptr<IceBlock> ColorCell::addIceBlock(int layers) {
  auto ice = std::make_shared<IceBlock>();
  ice->showLayers(layers);
  insert(ice);
  if (dataCell_) dataCell_->iceBlock = std::static_pointer_cast<void>(std::static_pointer_cast<engine::DisplayObject>(ice));
  return ice;
}

void ColorCell::attachTouch() {
  // Several paths call this on the same cell, such as init() and later a transform; the guard
  // keeps it to one listener.
  if (touchListener_) return;
  // The cell never consumes the touch: the board sees the same release and
  // does not shoot, since the triggered action has closed its fire gate.
  touchListener_ = addTouchListener([this](const engine::TouchEvent& e) {
    if (e.phase != engine::TouchPhase::Ended || !dataCell_) return false;
    engine::Event event;
    // The bonus is tested before the colour, so a record with both would send "bonusTouched". The
    // record is read at the time of the touch, which lets one listener serve the cell before and
    // after it turns into a clock.
    if (dataCell_->bonus) {
      event.name = "bonusTouched";
      event.fields["xTouch"] = e.x;
      event.fields["yTouch"] = e.y;
    } else if (dataCell_->color == clockColor) {
      event.name = "comboTouched";
    } else {
      return false;
    }
    event.data = dataCell_;
    // A handler may remove the cell; this reference keeps it alive until the dispatch is over.
    auto keep = shared_from_this();
    dispatchEvent(std::move(event));
    return false;
  });
}

void ColorCell::beginAnimation(Anim kind) {
  if (dataCell_) dataCell_->locked = true;
  // Has to be read before the two cancels, after which neither would be active. A removal cut
  // short by a move means that the cell stays on the board, so its half-faded look must be put
  // back.
  const bool cutRemoval = running_ == Anim::Remove && (currentTransition_.active() || pendingWait_.active());
  currentTransition_.cancel();
  pendingWait_.cancel();
  running_ = kind;
  if (cutRemoval && kind == Anim::Move) restoreLook();
}

void ColorCell::restoreLook() {
  setAlpha(1);
  setScale(1);
  // Stopped before the face is reset, otherwise the fade would go on and hide it again.
  faceFade_.cancel();
  if (auto face = getDisplayState("active")) {
    face->setAlpha(1);
    face->setScale(1);
  }
  if (!dataCell_) return;
  if (dataCell_->color == clockColor) {
    setDisplayState("combo");
  } else if (dataCell_->bonus && *dataCell_->bonus >= 5) {
    setDisplayState("bonus");
    attachTouch();
  } else {
    setDisplayState("normal");
  }
}

// The record is unlinked before the callback runs, so of() finds no cell for it by then. The
// callback may itself destroy the cell, hence the second test; the local reference keeps the
// object alive through both steps.
void ColorCell::destroy(const Then& then) {
  auto keep = shared_from_this();
  running_ = Anim::None;
  if (dataCell_) {
    dataCell_->displayObject.reset();
    dataCell_.reset();
  }
  if (then) then();
  if (!isDestroyed()) removeSelf();
}

void ColorCell::moveTo(double x, double y, Then then) {
  beginAnimation(Anim::Move);
  engine::TweenParams p;
  // Speed divides the time: at speed 2 the move takes 75 ms.
  p.time = 150 / speed_;
  p.x = x;
  p.y = y;
  p.onComplete = [then = std::move(then)](engine::DisplayObject& object) {
    ColorCell& cell = target(object);
    // State and lock are cleared before the callback, so a callback that starts another animation
    // finds its new lock left in place.
    cell.running_ = Anim::None;
    if (cell.dataCell_) cell.dataCell_->locked = false;
    if (then) then();
  };
  currentTransition_ = app().transition().to(*this, std::move(p));
}

void ColorCell::removeCell(Then then) {
  beginAnimation(Anim::Remove);
  setDisplayState("active");
  playRemovalLook(200 / speed_);
  engine::TweenParams p;
  p.time = 200 / speed_;
  // This tween serves as the clock for the removal: the visible fade runs on the face in
  // playRemovalLook() over the same time, and the cell is destroyed as this one ends.
  p.alpha = 1;
  p.onComplete = [then = std::move(then)](engine::DisplayObject& object) { target(object).destroy(then); };
  currentTransition_ = app().transition().to(*this, std::move(p));
}

void ColorCell::transitionBonus(double x, double y, Then then) {
  beginAnimation(Anim::Remove);
  engine::TweenParams p;
  p.time = 300 / speed_;
  p.alpha = 0;
  p.x = x;
  p.y = y;
  p.onComplete = [then = std::move(then)](engine::DisplayObject& object) { target(object).destroy(then); };
  currentTransition_ = app().transition().to(*this, std::move(p));
}

void ColorCell::bonusRemoveTransition(double x, double y, int index, Then then) {
  beginAnimation(Anim::Remove);
  // The wait belongs to this animation: a newer one cancels it, so a stale
  // wait can never cut short the move that replaced it. The cell owns it.
  pendingWait_ = app().timer().performWithDelay(*this, index * 80.0 / speed_, [this, x, y, then = std::move(then)] {
    engine::TweenParams grow;
    grow.time = 250 / speed_;
    grow.alpha = 1;
    grow.xScale = 2;
    grow.yScale = 2;
    // Grows to double size halfway to the goal, from 100 towards 300 at 200, then shrinks over the
    // second half. The start is read when the wait ends, not when it was set.
    grow.x = (this->x() + x) / 2;
    grow.y = (this->y() + y) / 2;
    grow.onComplete = [x, y, then](engine::DisplayObject& object) {
      ColorCell& cell = target(object);
      engine::TweenParams shrink;
      shrink.time = 250 / cell.speed_;
      shrink.x = x;
      shrink.y = y;
      shrink.xScale = 0.1;
      shrink.yScale = 0.1;
      shrink.alpha = 0;
      shrink.onComplete = [then](engine::DisplayObject& o) { target(o).destroy(then); };
      cell.currentTransition_ = app().transition().to(cell, std::move(shrink));
    };
    currentTransition_ = app().transition().to(*this, std::move(grow));
  });
}

void ColorCell::fallingCell(int index, Then then) {
  beginAnimation(Anim::Remove);
  auto fall = [then = std::move(then)](ColorCell& cell) {
    const double bottom = 0.9 * app().display().contentHeight();
    // Three milliseconds per unit of height at speed 1, so cells fall at a like pace from any row:
    // 500 units take 1500 ms. A cell already at the bottom or below it gives no positive time and
    // is destroyed at once.
    const double time = (bottom - cell.y()) * 3 / cell.speed_;
    if (time <= 0) {
      cell.destroy(then);
      return;
    }
    engine::TweenParams p;
    p.time = time;
    p.alpha = 0;
    p.y = bottom;
    p.transition = engine::easing::inExpo;
    p.onComplete = [then](engine::DisplayObject& object) { target(object).destroy(then); };
    cell.currentTransition_ = app().transition().to(cell, std::move(p));
  };
  // Indexes up to 10 fall at once; each later one waits 15 ms more, so index 14 waits 60 ms at
  // speed 1.
  const double wait = std::max(0, index - 10) * 15 / speed_;
  if (wait == 0) {
    fall(*this);
    return;
  }
  pendingWait_ = app().timer().performWithDelay(*this, wait, [this, fall] { fall(*this); });
}

void ColorCell::removeCombo(Then then) {
  // Runs as None, and its tweens are not stored in currentTransition_, so a later beginAnimation()
  // neither cancels them nor restores the look.
  beginAnimation(Anim::None);
  vanishing_ = true;
  engine::TweenParams grow;
  grow.time = 200 / speed_;
  grow.xScale = 2;
  grow.yScale = 2;
  grow.transition = engine::easing::outExpo;
  // The speed is copied at the start, so both halves keep one pace.
  grow.onComplete = [then = std::move(then), speed = speed_](engine::DisplayObject& object) {
    engine::TweenParams shrink;
    shrink.time = 200 / speed;
    shrink.xScale = 0.01;
    shrink.yScale = 0.01;
    shrink.transition = engine::easing::outExpo;
    shrink.onComplete = [then](engine::DisplayObject& o) { target(o).destroy(then); };
    app().transition().to(object, std::move(shrink));
  };
  app().transition().to(*this, std::move(grow));
}

void ColorCell::playRemovalLook(double ms) {
  auto face = getDisplayState("active");
  if (!face) return;
  // With reduced motion the face only fades: no shrinking and no sparks.
  const bool still = PlayerSettings::reducedMotion();
  // The lit face holds for a moment, then goes.
  engine::TweenParams out;
  // Of 200 ms the face holds for 60 and fades for 140.
  out.delay = 0.3 * ms;
  out.time = 0.7 * ms;
  out.alpha = 0;
  if (!still) {
    out.xScale = out.yScale = 0.35;
    out.transition = engine::easing::inQuad;
  }
  faceFade_ = app().transition().to(face, std::move(out));
  // The sparks go into the cell's parent, so they are placed at the cell's own position there and
  // do not depend on the cell, which is destroyed as they arrive.
  engine::Group* board = parent();
  if (still || !board || !dataCell_) return;
  const Rgb c = sparkColor(dataCell_->color);
  const double unit = device().deviceScale;
  // Turns the ring by 0 to 11 steps of 6 degrees: row 2, column 3 gives 23, the remainder 11 and
  // so 66 degrees. The same place gives the same picture each time.
  const double reach = 50 * unit, size = 12 * unit;
  // Fixed directions, turned by the cell's place: the look draws nothing from the rules' random numbers.
  const double turn = (dataCell_->row * 7 + dataCell_->column * 3) % 12 * (std::numbers::pi / 30);
  for (int i = 0; i < kSparks; ++i) {
    const double angle = turn + i * 2 * std::numbers::pi / kSparks;
    auto spark = std::make_shared<engine::Rect>(app().display().context(), size, size);
    spark->setName("spark");
    spark->setFillColor(c.r, c.g, c.b, 255);
    spark->setPosition(x(), y());
    board->insert(spark);
    engine::TweenParams fly;
    fly.time = ms;
    fly.x = x() + reach * std::cos(angle);
    fly.y = y() + reach * std::sin(angle);
    fly.transition = engine::easing::outQuad;
    fly.onComplete = [](engine::DisplayObject& gone) {
      // The board may have gone first and taken the spark with it.
      if (!gone.isDestroyed()) gone.removeSelf();
    };
    app().transition().to(spark, std::move(fly));
    // Bright while they fly out, gone as they arrive.
    engine::TweenParams fade;
    fade.time = ms;
    fade.alpha = 0;
    fade.xScale = fade.yScale = 0.5;
    fade.transition = engine::easing::inQuad;
    // A second tween on the same spark for the same time; it touches alpha and scale, while the
    // first moves it and removes it at the end.
    app().transition().to(spark, std::move(fade));
  }
}

void ColorCell::comboTransform(Then then) {
  setDisplayState("combo");
  if (dataCell_) {
    dataCell_->color = std::string(clockColor);
    // With the bonus gone, a touch now sends "comboTouched". The record is changed before the
    // callback, which therefore sees a clock.
    dataCell_->bonus.reset();
  }
  attachTouch();
  if (then) then();
}

// Changes the look and the touch only; the record's bonus must be set elsewhere, or a touch sends
// no event.
void ColorCell::bonusTransform() {
  setDisplayState("bonus");
  attachTouch();
}

}  // namespace tintara
