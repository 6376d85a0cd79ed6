#include "ui/Popup.h"

#include "engine/Engine.h"
#include "engine/anim/Easing.h"
#include "engine/anim/Owned.h"

namespace tintara {

namespace {
constexpr double kFlyInMs = 300;
constexpr double kFlyOutMs = 500;
constexpr double kBgFadeMs = 250;
constexpr double kZoomUpMs = 200;
constexpr double kZoomSettleMs = 100;
constexpr double kZoomOutGrowMs = 100;
constexpr double kZoomOutShrinkMs = 150;
constexpr double kOvershoot = 1.2;
constexpr double kTiny = 0.1;

std::shared_ptr<engine::Rect> swallowingRect(engine::Group& parent, double w, double h,
                                             engine::TouchListener listener = nullptr) {
  auto rect = std::make_shared<engine::Rect>(app().display().context(), w, h);
  parent.insert(rect);
  rect->setAnchor(0, 0);
  rect->setPosition(0, 0);
  if (!listener) listener = [](const engine::TouchEvent&) { return true; };
  (void)rect->addTouchListener(std::move(listener));
  return rect;
}
}  // namespace

Popup::Popup(const PopupParams& params) : Widget(false), type_(params.type) {
  const double w = params.width.value_or(app().contentWidth());
  const double h = params.height.value_or(app().contentHeight());
  // Every touch stops here. One that goes down and lifts beside the content,
  // while nothing moves, is a tap beside the dialog. The background dies with
  // this popup, and its listener with it.
  bg_ = swallowingRect(*this, w, h, [this](const engine::TouchEvent& e) {
    if (e.phase != engine::TouchPhase::Ended || locked_ || !content_ || !isVisible()) return true;
    const engine::Bounds b = content_->contentBounds();
    if (!b.contains(e.x, e.y) && !b.contains(e.xStart, e.yStart)) onTapBeside();
    return true;
  });
  std::vector<double> c = params.bgColor.value_or(std::vector<double>{0, 0, 0, 100});
  c.resize(4, 255);
  if (params.hideBg) c[3] = 0;
  bg_->setFillColor(c[0], c[1], c[2], c[3]);
  // Hidden or clear, the background still catches every touch.
  bg_->setHitTestable(true);

  frontBlocker_ = swallowingRect(*this, app().contentWidth(), app().contentHeight());
  frontBlocker_->setFillColor(0, 0, 0, 100);
  frontBlocker_->setAlpha(0.01);
  // Only while shown: a hidden blocker lets the popup's buttons work.
  frontBlocker_->setVisible(false);
  setVisible(false);
}

// Needs the popup to be owned by a shared_ptr already, so it cannot be part of the constructor.
void Popup::attachToStage() { app().stage().root().insert(shared_from_this()); }

void Popup::setContent(DisplayObjectPtr content, std::optional<double> x, std::optional<double> y) {
  // Old content that has since moved to another parent is not pulled out of it.
  if (content_ && content_ != content && content_->parent() == this) content_->removeSelf();
  content_ = std::move(content);
  if (!content_) return;
  // The scale that zoomIn comes to rest at and zoomOut starts from.
  initScale_ = content_->xScale();
  insert(content_);
  const engine::Bounds b = content_->contentBounds();
  // Centred on the screen: content 400 high on a screen of 1000 gets its top at 300. A position
  // given with both x and y replaces this.
  align(*content_, Edges::topLeft((app().contentHeight() - b.height()) / 2, (app().contentWidth() - b.width()) / 2));
  if (x && y) content_->setPosition(*x, *y);
  // The content was inserted after the blocker and would otherwise lie above it.
  frontBlocker_->toFront();
}

void Popup::keepClearAbove(double y, double margin) {
  restY_.reset();
  if (!content_) return;
  const double H = app().contentHeight();
  const double h = content_->contentBounds().height();
  const double top = y + margin;
  // Below the line when it fits on the screen there; else centred as ever.
  if (top > (H - h) / 2 && top + h <= H - margin) restY_ = top + h / 2;
}

void Popup::setBackground(bool visible) { bg_->setVisible(visible); }

void Popup::enableTouch(bool enabled) {
  frontBlocker_->toFront();
  frontBlocker_->setVisible(!enabled);
}

void Popup::animate(bool entrance, Completion done) {
  // A call during a running animation is dropped along with its completion, which is then not
  // called.
  if (locked_) return;
  enableTouch(false);
  locked_ = true;
  // Touch and lock are restored before the caller's completion runs, so that completion may itself
  // show or hide the popup.
  Completion finish = engine::owned(*this, [done = std::move(done)](Popup& self) {
    self.enableTouch(true);
    self.locked_ = false;
    if (done) done();
  });
  // Any other type runs no animation and stays locked.
  if (type_ == "zoom") entrance ? zoomIn(std::move(finish)) : zoomOut(std::move(finish));
  else if (type_ == "fly") entrance ? flyIn(std::move(finish)) : flyOut(std::move(finish));
}

void Popup::show(Completion done) { animate(true, std::move(done)); }
void Popup::hide(Completion done) { animate(false, std::move(done)); }

void Popup::flyIn(Completion done) {
  currentTransition_.cancel();
  setVisible(true);
  if (!content_) {
    if (done) done();
    return;
  }
  Edges bottom;
  bottom.bottom = 0;
  align(*content_, bottom);
  fly(restY_.value_or(app().contentHeight() / 2), kFlyInMs, engine::easing::outExpo, true, std::move(done));
}

void Popup::flyOut(Completion done) {
  if (!content_) {
    setVisible(false);
    if (done) done();
    return;
  }
  // Content 400 high flies to y -200, which is just out of sight when its y is its centre.
  fly(-content_->contentBounds().height() / 2, kFlyOutMs, engine::easing::inExpo, false, std::move(done));
}

void Popup::fly(double toY, double ms, engine::Easing easing, bool entering, Completion done) {
  engine::TweenParams tween;
  tween.time = ms;
  tween.transition = easing;
  tween.y = toY;
  // The tween moves the content; its end acts on the popup.
  tween.onComplete = engine::owned(*this, [entering, done = std::move(done)](Popup& self) {
    self.currentTransition_ = {};
    if (!entering) self.setVisible(false);
    if (done) done();
  });
  currentTransition_ = app().transition().to(content_, std::move(tween));

  // The background fades in from, or out to, a trace of itself.
  bg_->setAlpha(1);
  engine::TweenParams fade;
  fade.time = kBgFadeMs;
  fade.alpha = kTiny;
  if (entering) app().transition().from(bg_, std::move(fade));
  else app().transition().to(bg_, std::move(fade));
}

// With a rest scale of 1 the content grows from 0.1 to 1.2 in 200 ms, then settles to 1 in another
// 100. Alpha is reset first because zoomOut leaves the whole popup at 0.1.
void Popup::zoomIn(Completion done) {
  toFront();
  setAlpha(1);
  setVisible(true);
  if (!content_) {
    if (done) done();
    return;
  }
  // Up from a speck past the rest scale, then back to it.
  zoom(kTiny, {kOvershoot * initScale_, kZoomUpMs}, {initScale_, kZoomSettleMs}, true, std::move(done));
}

// Growing for 100 ms and shrinking for 150 takes as long as the 250 ms fade that runs beside it.
void Popup::zoomOut(Completion done) {
  setAlpha(1);
  setVisible(true);
  if (!content_) {
    setVisible(false);
    if (done) done();
    return;
  }
  // A little swell, then down to a speck.
  zoom(initScale_, {kOvershoot * initScale_, kZoomOutGrowMs}, {kTiny, kZoomOutShrinkMs}, false, std::move(done));
}

void Popup::zoom(double fromScale, ZoomStep first, ZoomStep second, bool entering, Completion done) {
  content_->setScale(fromScale);
  engine::TweenParams one;
  one.time = first.ms;
  one.xScale = one.yScale = first.scale;
  // The second tween starts only when the first completes, as both drive the content's scale. The
  // caller's completion waits for the second.
  one.onComplete = engine::owned(*this, [second, entering, done = std::move(done)](Popup& self,
                                                                                   engine::DisplayObject& content) {
    engine::TweenParams two;
    two.time = second.ms;
    two.xScale = two.yScale = second.scale;
    two.onComplete = engine::owned(self, [entering, done](Popup& popup) {
      if (!entering) popup.setVisible(false);
      if (done) done();
    });
    app().transition().to(content, std::move(two));
  });
  app().transition().to(content_, std::move(one));

  // The whole popup fades in from, or out to, a trace of itself.
  engine::TweenParams fade;
  fade.time = kBgFadeMs;
  fade.alpha = kTiny;
  if (entering) app().transition().from(*this, std::move(fade));
  else app().transition().to(*this, std::move(fade));
}

// The popup joins the back-key stack when its entrance ends, just before the caller's completion.
// The weak pointer keeps the pending callback from holding the popup alive.
void HidablePopup::show(Completion done) {
  std::weak_ptr<HidablePopup> weak = std::static_pointer_cast<HidablePopup>(shared_from_this());
  Popup::show([weak, done = std::move(done)] {
    if (auto self = weak.lock()) addHidablePopup(self);
    if (done) done();
  });
}

void HidablePopup::hide(Completion done) {
  // Leaves the stack before the exit animation starts, so it is no longer the top entry while it
  // moves out.
  removeHidablePopup(this);
  Popup::hide(std::move(done));
}

bool HidablePopup::onKeyEvent() {
  // While an animation runs, the key is reported as handled but changes nothing.
  if (!locked()) hide();
  return true;
}

}  // namespace tintara
