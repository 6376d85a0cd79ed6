/*
 * Runs property tweens on display objects. to and from queue a Tween, and update takes it from
 * waiting through started to done, writing the eased values into the target each frame. Transition
 * owns the tweens, while handles hold them weakly and do nothing once a tween is gone. Cancelling
 * only sets a flag; ended tweens are erased after the walk in update, so callbacks may cancel or
 * add tweens during it.
 */
#include "engine/anim/Transition.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

struct Tween {
  std::weak_ptr<DisplayObject> target;
  const DisplayObject* targetId = nullptr;  // for cancelAll; never dereferenced
  TweenParams params;
  // The delay counts from here; update moves it forward while the tween is paused.
  double created = 0;
  double started = -1;  // start time once the delay is over
  bool paused = false;
  bool cancelled = false;
  bool done = false;
  // One property with its start and end values, fixed when the delay ends, so channels stays empty
  // until then.
  struct Channel {
    Property prop;
    double from, to;
  };
  std::vector<Channel> channels;
};

namespace {

// The tweenable fields of the parameters and the property each drives.
constexpr std::pair<std::optional<double> TweenParams::*, Property> kFields[] = {
    {&TweenParams::x, Property::X},          {&TweenParams::y, Property::Y},
    {&TweenParams::xScale, Property::XScale}, {&TweenParams::yScale, Property::YScale},
    {&TweenParams::alpha, Property::Alpha},  {&TweenParams::rotation, Property::Rotation},
    {&TweenParams::width, Property::Width},  {&TweenParams::height, Property::Height},
};

// Picks the fields that were set; one set to 0 counts, since the test is on the optional and not
// its value.
void collectTargets(const TweenParams& p, std::vector<std::pair<Property, double>>& out) {
  for (const auto& [field, prop] : kFields)
    if (p.*field) out.emplace_back(prop, *(p.*field));
}

// Says nothing about the target, which callers check separately.
bool live(const Tween& t) { return !t.cancelled && !t.done; }

}  // namespace

void TweenHandle::cancel() {
  if (auto t = tween_.lock()) t->cancelled = true;
}
void TweenHandle::pause() {
  if (auto t = tween_.lock(); t && live(*t)) t->paused = true;
}
void TweenHandle::resume() {
  if (auto t = tween_.lock()) t->paused = false;
}
bool TweenHandle::active() const {
  auto t = tween_.lock();
  if (!t || !live(*t)) return false;
  auto target = t->target.lock();
  return target && !target->isDestroyed();
}

Transition::Transition() = default;

TweenHandle Transition::to(const std::shared_ptr<DisplayObject>& target, TweenParams params) {
  auto t = std::make_shared<Tween>();
  t->target = target;
  t->targetId = target.get();
  t->params = std::move(params);
  t->params.time = std::max(0.0, t->params.time);
  t->params.delay = std::max(0.0, t->params.delay);
  // update calls the curve without a check, so a null one is replaced here.
  if (!t->params.transition) t->params.transition = easing::linear;
  t->created = now_;
  if (!target || target->isDestroyed()) t->done = true;  // never runs, never completes
  tweens_.push_back(t);
  return TweenHandle(t);
}

TweenHandle Transition::from(const std::shared_ptr<DisplayObject>& target, TweenParams params) {
  if (!target || target->isDestroyed()) return to(target, std::move(params));
  std::vector<std::pair<Property, double>> given;
  collectTargets(params, given);
  TweenParams back = params;
  // The fields of back become absolute values below, so they must not be added again when the
  // tween starts.
  back.delta = false;
  // Must run before the given values are written. With x at 100 and a delta of 20, back.x becomes
  // 100, the target jumps to 120 and then moves back to 100.
  for (const auto& [field, prop] : kFields)
    if (back.*field) back.*field = target->property(prop);
  for (auto& [p, v] : given) target->setProperty(p, params.delta ? target->property(p) + v : v);
  return to(target, std::move(back));
}

void Transition::cancel(const TweenHandle& handle) { TweenHandle(handle).cancel(); }

void Transition::cancelAll(const DisplayObject& target) {
  for (auto& t : tweens_)
    if (t->targetId == &target) t->cancelled = true;
}

void Transition::cancelAll() {
  for (auto& t : tweens_) t->cancelled = true;
}

void Transition::pause(const TweenHandle& handle) { TweenHandle(handle).pause(); }
void Transition::resume(const TweenHandle& handle) { TweenHandle(handle).resume(); }

std::size_t Transition::activeCount() const {
  std::size_t n = 0;
  for (auto& t : tweens_)
    if (TweenHandle(t).active()) ++n;
  return n;
}

double Transition::nextWorkMs() const {
  double next = std::numeric_limits<double>::infinity();
  for (const auto& t : tweens_) {
    if (!live(*t) || t->paused || t->target.expired()) continue;
    if (t->started < 0) {
      next = std::min(next, t->created + t->params.delay);
    } else if (t->params.stepMs > 0) {
      // The next multiple of the step, or the end.
      const double step = t->params.stepMs;
      // With a step of 100 and now_ at 250 this gives 300, or the end of the tween if that is
      // sooner.
      next = std::min({next, (std::floor(now_ / step + 1e-9) + 1) * step, t->started + t->params.time});
    } else {
      next = now_;
    }
  }
  return next;
}

void Transition::update(double nowMs) {
  const double dt = std::max(0.0, nowMs - now_);
  now_ = nowMs;
  // Tweens made by completions start from this time and first move next frame.
  const std::size_t n = tweens_.size();
  for (std::size_t i = 0; i < n; ++i) {
    // A callback may add tweens and reallocate the vector, so the tween is held by its own
    // pointer.
    std::shared_ptr<Tween> t = tweens_[i];
    if (!live(*t)) continue;
    auto target = t->target.lock();
    if (!target || target->isDestroyed()) {
      t->done = true;
      continue;
    }
    if (t->paused) {
      // Paused: shift the clock of the tween so it resumes where it stopped.
      t->created += dt;
      // A negative start marks a tween still in its delay and must stay negative.
      if (t->started >= 0) t->started += dt;
      continue;
    }
    if (t->started < 0) {
      if (nowMs - t->created < t->params.delay - 1e-9) continue;
      // Counts from the exact end of the delay, not from this frame: created at 1000 with a delay
      // of 200, a frame at 1210 is already 10 ms in.
      t->started = t->created + t->params.delay;
      std::vector<std::pair<Property, double>> goals;
      collectTargets(t->params, goals);
      for (auto& [p, v] : goals) {
        // Read before onStart runs, so changes made there do not alter the start values.
        const double from = target->property(p);
        t->channels.push_back({p, from, t->params.delta ? from + v : v});
      }
      if (t->params.onStart) {
        auto fn = t->params.onStart;
        fn(*target);
        if (!live(*t) || target->isDestroyed()) continue;
      }
    }
    const double elapsed = nowMs - t->started;
    // A time of 0 ends here in the update that starts it, before the division by time below.
    if (elapsed >= t->params.time - 1e-9) {
      for (auto& c : t->channels) target->setProperty(c.prop, c.to);
      // Set before the callback, so the handle is already inactive when onComplete runs.
      t->done = true;
      if (t->params.onComplete) {
        auto fn = std::move(t->params.onComplete);
        fn(*target);
      }
      continue;
    }
    double at = elapsed;
    // With a step of 100 and a start at 1030, a frame at 1270 uses 1200 - 1030 = 170 ms. Before
    // the first multiple after the start the result would be negative, so it is held at 0.
    if (t->params.stepMs > 0) at = std::max(0.0, std::floor(nowMs / t->params.stepMs + 1e-9) * t->params.stepMs - t->started);
    const double k = t->params.transition(at / t->params.time);
    for (auto& c : t->channels) target->setProperty(c.prop, c.from + (c.to - c.from) * k);
  }
  tweens_.erase(std::remove_if(tweens_.begin(), tweens_.end(), [](const auto& t) { return !live(*t); }), tweens_.end());
}

}  // namespace engine
