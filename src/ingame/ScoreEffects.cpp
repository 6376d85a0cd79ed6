/*
 * Turns score events into moving pops and banners, and passes the points to the score display as
 * pops land. onScore makes a hidden pop for each positive part; showScoreEffect places it, swells
 * it and flies it to the number, and the end of the flight adds the points. Pop tweens and delayed
 * calls are recorded so that cancelAll can stop them, while banners and sparks are tracked by weak
 * pointers and removed. The layer and the score view are held weakly, so both may go before this
 * object does.
 */
#include "ingame/ScoreEffects.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/anim/Easing.h"
#include "ingame/ScoreFonts.h"
#include "ui/Device.h"
#include "ui/Globals.h"
#include "ui/PlayerSettings.h"
#include "ui/TextureManager.h"
#include "ui/Widget.h"

namespace tintara {

namespace {
// Milliseconds per pixel of height between pop and target, on top of the base: from y 600 to a
// target at y 100 a pop flies 0.8 * 500 + 500 = 900 ms.
constexpr double kFlightPerPixel = 0.8;
constexpr double kFlightBaseMs = 500;
// Reduced motion: a banner fades in where it would stand, holds, and fades out.
constexpr double kFadeMs = 150;
constexpr double kFadeHoldMs = 400;

// Two chained tweens: 150 ms in, a hold of 400 ms, then 150 ms out, about 700 ms in all. The
// second starts from the end of the first, and both hold the banner weakly, so one removed in
// between simply ends the chain.
void fadeInPlace(const std::shared_ptr<ScoreEffect>& banner, double y, std::function<void()> callBack) {
  banner->toFront();
  banner->setVisible(true);
  banner->setPosition(app().contentWidth() / 2, y);
  banner->setAlpha(0);
  std::weak_ptr<ScoreEffect> weak = banner;
  engine::TweenParams in;
  in.time = kFadeMs;
  in.alpha = 1;
  in.onComplete = [weak, callBack = std::move(callBack)] {
    // Called before the banner is looked up, so the arrival is reported whether or not the banner
    // still exists.
    if (callBack) callBack();
    auto self = weak.lock();
    if (!self || self->isDestroyed()) return;
    engine::TweenParams out;
    out.delay = kFadeHoldMs;
    out.time = kFadeMs;
    out.alpha = 0;
    out.onComplete = [weak] {
      if (auto gone = weak.lock(); gone && !gone->isDestroyed()) gone->removeSelf();
    };
    app().transition().to(self, std::move(out));
  };
  app().transition().to(banner, std::move(in));
}
}  // namespace

ScoreEffects::ScoreEffects(std::shared_ptr<engine::Group> layer, std::shared_ptr<ScoreView> scoreView)
    : layer_(layer), scoreView_(scoreView) {}

ScoreEffects::~ScoreEffects() { *alive_ = false; }

void ScoreEffects::record(engine::TweenHandle handle) {
  // Finished handles are dropped at each new one, so the list does not grow through a long game.
  std::erase_if(transitions_, [](const engine::TweenHandle& h) { return !h.active(); });
  transitions_.push_back(handle);
}

void ScoreEffects::record(engine::TimerHandle handle) {
  std::erase_if(timers_, [](const engine::TimerHandle& h) { return !h.active(); });
  timers_.push_back(handle);
}

void ScoreEffects::keepOnTop(const std::shared_ptr<engine::DisplayObject>& object) {
  std::erase_if(onTop_, [](const std::weak_ptr<engine::DisplayObject>& o) {
    auto alive = o.lock();
    return !alive || alive->isDestroyed();
  });
  onTop_.push_back(object);
}

std::size_t ScoreEffects::flying() const {
  // Counts tweens, not pops: a swelling pop has one, a pop on its way has two (across and down),
  // and a pop still waiting on its timer has none.
  return static_cast<std::size_t>(std::count_if(transitions_.begin(), transitions_.end(),
                                                [](const engine::TweenHandle& h) { return h.active(); }));
}

// The pop joins the layer hidden and already named as standing; showScoreEffect makes it visible.
// Null when the layer is gone.
std::shared_ptr<ScoreText> ScoreEffects::newPop(const BitmapFontOptions& font, long long points) {
  auto layer = layer_.lock();
  if (!layer || layer->isDestroyed()) return nullptr;
  auto pop = std::make_shared<ScoreText>(font);
  // Appended, not "+" + text: GCC 12 at -O3 warns falsely on that form (-Wrestrict).
  std::string text(1, '+');
  text += std::to_string(points);
  pop->setText(text);
  pop->setName(kStandingPop);
  pop->setVisible(false);
  layer->insert(pop);
  return pop;
}

void ScoreEffects::onScore(long long normal, long long bonus, long long combo, double x, double y,
                           std::optional<PopArea> area) {
  // At a device scale of 2 the bonus pop stands 100 to the right of x and the combo pop 100 to the
  // left, which keeps the three parts of one event apart.
  const double shift = kPopOffset * device().deviceScale;
  struct Part {
    long long points;
    BitmapFontOptions font;
    double delay;
    double dx;
  };
  const Part parts[] = {
      {normal, ScoreFonts::scorePop(), 0, 0},
      {bonus, ScoreFonts::bonusPop(), kBonusDelayMs, shift},
      {combo, ScoreFonts::comboPop(), kComboDelayMs, -shift},
  };
  std::weak_ptr<ScoreView> view = scoreView_;
  // A group thinned by ice can score below 0: no pop, but the display follows
  // the board's total, which the result and the saved game show.
  if (normal < 0)
    if (auto v = scoreView_.lock(); v && !v->isDestroyed()) v->addScore(normal);
  if (PlayerSettings::reducedMotion()) {
    // Reduced motion: the points land at once, no pop flies.
    if (auto v = scoreView_.lock(); v && !v->isDestroyed())
      for (const Part& part : parts)
        if (part.points > 0) v->addScore(part.points);
    return;
  }
  // A negative normal part was already taken off above and is skipped here, so no part counts
  // twice.
  for (const Part& part : parts) {
    if (part.points <= 0) continue;
    auto pop = newPop(part.font, part.points);
    if (!pop) return;
    const long long points = part.points;
    auto land = [view, points] {
      if (auto v = view.lock(); v && !v->isDestroyed()) v->addScore(points);
    };
    const double px = x + part.dx;
    if (part.delay <= 0) {
      showScoreEffect(pop, px, y, land, area);
      continue;
    }
    std::weak_ptr<ScoreText> weakPop = pop;
    // alive_ is released with this object, so a failed lock means `this` must not be touched; the
    // check has to come before the call.
    std::weak_ptr<bool> alive = alive_;
    record(app().timer().performWithDelay(pop, part.delay, [this, alive, weakPop, px, y, land, area] {
      auto p = weakPop.lock();
      if (!alive.lock() || !p) return;
      showScoreEffect(p, px, y, land, area);
    }));
  }
}

void ScoreEffects::showScoreEffect(const std::shared_ptr<ScoreText>& pop, double x, double y,
                                   std::function<void()> onArrival, const std::optional<PopArea>& area) {
  auto view = scoreView_.lock();
  if (!view || !pop || pop->isDestroyed()) return;
  // Read once, at the start: the number may shift while the pop is under way, but the pop keeps to
  // this point.
  const engine::Point target = view->target();
  const double popHeight = pop->localBox().height();
  // The pop shrinks or grows to the score display's height as it flies: a display 30 high and a
  // pop 60 high give an end scale of 0.5.
  const double endScale = popHeight > 0 ? view->localBox().height() * view->yScale() / popHeight : 1;
  const double s = pop->xScale();

  pop->setVisible(true);
  pop->setScale(s * kSwellFrom, pop->yScale() * kSwellFrom);
  pop->setPosition(x, y);
  {
    // Placed by its box at full swell, which stands where it starts.
    const engine::Bounds b = pop->contentBounds();
    const double cx = (b.xMin + b.xMax) / 2, cy = (b.yMin + b.yMax) / 2;
    // The box was measured at a third of the size, so it is divided by kSwellFrom: a measured
    // width of 20 means 60 at full swell, a half width of 30.
    const double hw = b.width() / kSwellFrom / 2, hh = b.height() / kSwellFrom / 2;
    PopArea within = area ? *area : PopArea{{0, 0, app().contentWidth(), app().contentHeight()}, {}};
    // Nor over another pop: one standing (at its full swell) or one just leaving.
    if (auto layer = layer_.lock())
      for (const auto& other : layer->children()) {
        const bool standing = other->name() == kStandingPop, flying = other->name() == kFlyingPop;
        // Pops waiting for their delay are in the layer too, but hidden, so they block no place.
        // The scale test also guards the division below.
        if (other == pop || !(standing || flying) || !other->isVisible() || other->xScale() <= 0) continue;
        const engine::Bounds o = other->contentBounds();
        const double ox = (o.xMin + o.xMax) / 2, oy = (o.yMin + o.yMax) / 2;
        // A standing pop may still be swelling, so its box is enlarged to the scale s: at a third
        // of s it counts three times as wide and high. A flying pop counts at its present size.
        const double grow = standing ? s / other->xScale() : 1;
        within.avoid.push_back({ox - o.width() * grow / 2, oy - o.height() * grow / 2, ox + o.width() * grow / 2,
                                oy + o.height() * grow / 2});
      }
    const engine::Point at = placePop({cx - hw, cy - hh, cx + hw, cy + hh}, within);
    // placePop answers with a centre; the pop moves by the difference from its old centre, since
    // its position need not be the middle of its box.
    pop->setPosition(x + at.x - cx, y + at.y - cy);
  }
  pop->toFront();

  // Clamped because a start far above the target would give a negative time: 700 above it, 0.8 *
  // -700 + 500 is -60, taken as 0.
  const double flight = std::max(0.0, kFlightPerPixel * (y - target.y) + kFlightBaseMs);
  std::weak_ptr<bool> alive = alive_;
  std::weak_ptr<ScoreText> weakPop = pop;
  engine::TweenParams swell;
  swell.time = kSwellMs;
  swell.xScale = swell.yScale = s;
  swell.onComplete = [this, alive, weakPop, target, endScale, flight, onArrival = std::move(onArrival)] {
    auto p = weakPop.lock();
    if (!alive.lock() || !p || p->isDestroyed()) return;
    // Renamed as it leaves, so that later pops stop treating it as standing at full swell.
    p->setName(kFlyingPop);
    engine::TweenParams across;
    across.time = flight;
    across.transition = engine::easing::inExpo;
    across.x = target.x;
    across.xScale = endScale;
    // Only this tween carries the landing, though both last equally long; giving it to the other
    // as well would add the points twice.
    across.onComplete = [weakPop, onArrival] {
      auto landed = weakPop.lock();
      if (!landed || landed->isDestroyed()) return;
      landed->removeSelf();
      if (onArrival) onArrival();
    };
    engine::TweenParams down;
    down.time = flight;
    down.y = target.y;
    down.yScale = endScale;
    record(app().transition().to(p, std::move(across)));
    record(app().transition().to(p, std::move(down)));
  };
  record(app().transition().to(pop, std::move(swell)));
}

std::shared_ptr<ScoreEffect> ScoreEffects::showComboEffect(const std::string& id, const std::string& type, double y,
                                                           const std::shared_ptr<engine::DisplayObject>& board) {
  if (type == "combo") {
    auto layer = layer_.lock();
    if (!layer || layer->isDestroyed()) return nullptr;
    // Built at the first chain step, with the place known by then. A later setChainPlace takes
    // effect only once cancelAll has dropped this display.
    if (!chain_)
      chain_ = std::make_unique<ChainDisplay>(*layer, chainPlace_.value_or(engine::Point{app().contentWidth() / 2, 0}));
    // An id that is not a number counts as a chain of 2.
    int chain = 2;
    try {
      chain = std::stoi(id);
    } catch (const std::exception&) {
    }
    chain_->show(chain, board);
    return nullptr;
  }
  auto effect = ScoreEffect::create(id, type);
  effect->setY(y);
  keepOnTop(effect);
  if (PlayerSettings::reducedMotion()) {
    fadeInPlace(effect, y, nullptr);
    return effect;
  }
  effect->show({"right", nullptr});
  return effect;
}

std::shared_ptr<ScoreEffect> ScoreEffects::showLevelUp(std::function<void()> callBack) {
  auto effect = ScoreEffect::create("", "level");
  keepOnTop(effect);
  std::weak_ptr<bool> alive = alive_;
  // The banner is not part of the scene, so the callback is dropped if this object has gone before
  // the banner arrives.
  auto arrived = [alive, callBack = std::move(callBack)] {
    if (alive.lock() && callBack) callBack();
  };
  if (PlayerSettings::reducedMotion()) {
    fadeInPlace(effect, app().contentHeight() / 2, std::move(arrived));
    return effect;
  }
  effect->show({"up", std::move(arrived)});
  return effect;
}

std::shared_ptr<engine::DisplayObject> ScoreEffects::playSpark(double y) {
  auto spark = TextureManager::getSprite("ammo.png");
  app().stage().root().insert(spark);
  const double w = spark->contentBounds().width();
  // Starts and ends half its width beyond the screen's edges: a spark 80 wide goes from x -40 to
  // the screen width plus 40.
  spark->setPosition(-w / 2, y);
  keepOnTop(spark);
  std::weak_ptr<engine::DisplayObject> weak = spark;
  engine::TweenParams across;
  across.time = kSparkMs;
  across.transition = engine::easing::inExpo;
  across.x = app().contentWidth() + w / 2;
  across.alpha = 1;
  across.onComplete = [weak] {
    if (auto s = weak.lock(); s && !s->isDestroyed() && s->parent()) s->removeSelf();
  };
  app().transition().to(spark, std::move(across));
  return spark;
}

void ScoreEffects::cancelAll() {
  // The next combo step builds a new chain display, so the object can be used again after this.
  chain_.reset();
  for (auto& h : transitions_) h.cancel();
  for (auto& h : timers_) h.cancel();
  transitions_.clear();
  timers_.clear();
  for (auto& weak : onTop_)
    if (auto o = weak.lock(); o && !o->isDestroyed()) o->removeSelf();
  onTop_.clear();
}

}  // namespace tintara
