/*
 * Builds a banner from sprites and runs it through two chained tweens, one in and one out.
 * create() puts the hidden banner on the stage, show() reveals it and picks the motion, and the
 * end of the first tween runs the caller's callback and starts the second, whose end removes the
 * banner. The tween callbacks hold the banner weakly and check it again before each step, because
 * it may have been removed in the meantime.
 */
#include "ingame/ScoreEffect.h"

#include <stdexcept>

#include "engine/Engine.h"
#include "engine/anim/Easing.h"
#include "ingame/ScoreFonts.h"
#include "ui/Globals.h"
#include "ui/TextureManager.h"

namespace tintara {

namespace {
constexpr double kAcrossInMs = 300;
constexpr double kAcrossHoldMs = 300;
constexpr double kAcrossOutMs = 500;
constexpr double kUpInMs = 500;
constexpr double kUpHoldMs = 500;
constexpr double kUpOutMs = 500;
constexpr double kUpStartScale = 0.5;
constexpr double kUpPeakScale = 1.2;
constexpr double kFaint = 0.01;
}  // namespace

std::shared_ptr<ScoreEffect> ScoreEffect::create(const std::string& id, const std::string& type) {
  auto effect = std::make_shared<ScoreEffect>(id, type);
  app().stage().root().insert(effect);
  return effect;
}

// An unknown type throws before create() has inserted anything into the stage.
ScoreEffect::ScoreEffect(const std::string& id, const std::string& type)
    : engine::Group(app().display().context()), type_(type) {
  if (type == "combo") {
    label_ = TextureManager::getSprite("combo_label.png");
    text_ = std::make_shared<ScoreText>(ScoreFonts::banner());
    text_->setText("x" + id);
    insert(label_);
    insert(text_);
    const double labelWidth = label_->contentBounds().width();
    // Each part is shifted by half the width of the other, which centres the pair on the group's
    // origin. With a label 100 wide and text 40 wide, the label sits at -20 (-70 to 30) and the
    // text at 50 (30 to 70).
    label_->setPosition(-text_->textWidth() / 2, 0);
    text_->setPosition(labelWidth / 2, 0);
  } else if (type == "bonus") {
    label_ = TextureManager::getSprite("bonus_effect_" + id + ".png");
    insert(label_);
    label_->setPosition(0, 0);
  } else if (type == "level") {
    label_ = TextureManager::getSprite("level_up.png");
    insert(label_);
    label_->setPosition(0, 0);
  } else {
    throw std::invalid_argument("ScoreEffect: unknown type " + type);
  }
  setVisible(false);
}

void ScoreEffect::show(ShowOptions options) {
  toFront();
  setVisible(true);
  // Starts left of the screen for flyRight(), which leaves y as the caller set it; riseUp()
  // replaces both coordinates. Any direction other than "up" flies right.
  setX(-width());
  if (options.direct == "up") riseUp(std::move(options.callBack));
  else flyRight(std::move(options.callBack));
}

void ScoreEffect::flyRight(std::function<void()> callBack) {
  const double w = app().contentWidth();
  setAlpha(kFaint);
  // shared_from_this() needs the banner to be owned by a shared_ptr already, as create() arranges.
  std::weak_ptr<ScoreEffect> weak = std::static_pointer_cast<ScoreEffect>(shared_from_this());
  engine::TweenParams in;
  in.time = kAcrossInMs;
  in.transition = engine::easing::inExpo;
  in.x = w / 2;
  in.alpha = 1;
  in.onComplete = [weak, w, callBack = std::move(callBack)] {
    // Runs before the banner is checked, so the callback may itself remove the banner, and the way
    // out is then skipped.
    if (callBack) callBack();
    auto self = weak.lock();
    if (!self || self->isDestroyed()) return;
    engine::TweenParams out;
    out.delay = kAcrossHoldMs;
    out.time = kAcrossOutMs;
    out.transition = engine::easing::inExpo;
    // One full width past the right edge: on a screen 640 wide, a banner of 200 goes from -200 to
    // 320 and then to 840.
    out.x = w + self->width();
    out.alpha = 0;
    out.onComplete = [weak] {
      if (auto gone = weak.lock(); gone && !gone->isDestroyed()) gone->removeSelf();
    };
    app().transition().to(self, std::move(out));
  };
  app().transition().to(*this, std::move(in));
}

void ScoreEffect::riseUp(std::function<void()> callBack) {
  const double w = app().contentWidth(), h = app().contentHeight();
  // The scale before the motion is the base for all three stages: with 2 the banner starts at 1,
  // swells to 2.4 in the middle and leaves at 2.
  const double own = xScale();
  setPosition(w / 2, h + height());
  setScale(kUpStartScale * own);
  std::weak_ptr<ScoreEffect> weak = std::static_pointer_cast<ScoreEffect>(shared_from_this());
  engine::TweenParams in;
  in.time = kUpInMs;
  in.transition = engine::easing::outExpo;
  in.y = h / 2;
  in.alpha = 1;
  in.xScale = in.yScale = kUpPeakScale * own;
  in.onComplete = [weak, own, callBack = std::move(callBack)] {
    if (callBack) callBack();
    auto self = weak.lock();
    if (!self || self->isDestroyed()) return;
    engine::TweenParams out;
    out.delay = kUpHoldMs;
    out.time = kUpOutMs;
    out.transition = engine::easing::inExpo;
    out.y = -self->height();
    out.alpha = 0;
    out.xScale = out.yScale = own;
    out.onComplete = [weak] {
      if (auto gone = weak.lock(); gone && !gone->isDestroyed()) gone->removeSelf();
    };
    app().transition().to(self, std::move(out));
  };
  app().transition().to(*this, std::move(in));
}

}  // namespace tintara
