#include "engine/anim/Timer.h"

#include <algorithm>
#include <limits>

#include "engine/display/DisplayObject.h"

namespace engine {

struct TimerTask {
  double delay = 0;
  double due = 0;
  int iterations = 1;  // <= 0: forever
  int count = 0;
  bool cancelled = false;
  bool paused = false;
  // Owned calls hold their owner weakly; a destroyed or freed owner ends them.
  std::weak_ptr<DisplayObject> owner;
  const DisplayObject* ownerObject = nullptr;  // null: unowned
  std::function<void(const TimerEvent&)> fn;

  bool spent() const { return cancelled || (iterations > 0 && count >= iterations); }
  // Without taking a reference (the check runs for every call every frame):
  // everything runs on one thread, so an owner that has not expired is there.
  bool ownerGone() const { return ownerObject && (owner.expired() || ownerObject->isDestroyed()); }
  bool finished() const { return spent() || ownerGone(); }
};

namespace {

std::function<void(const TimerEvent&)> ignoringEvent(std::function<void()> fn) {
  if (!fn) return nullptr;
  return [f = std::move(fn)](const TimerEvent&) { f(); };
}

}  // namespace

void TimerHandle::cancel() {
  if (auto t = task_.lock()) t->cancelled = true;
}
void TimerHandle::pause() {
  if (auto t = task_.lock(); t && !t->finished()) t->paused = true;
}
void TimerHandle::resume() {
  if (auto t = task_.lock()) t->paused = false;
}
bool TimerHandle::active() const {
  auto t = task_.lock();
  return t && !t->finished();
}

Timer::Timer() = default;

TimerHandle Timer::schedule(std::shared_ptr<DisplayObject> owner, double delayMs,
                            std::function<void(const TimerEvent&)> fn, int iterations) {
  auto t = std::make_shared<TimerTask>();
  t->delay = std::max(0.0, delayMs);
  t->due = now_ + t->delay;
  t->iterations = iterations;
  t->fn = std::move(fn);
  if (owner) {
    t->owner = owner;
    t->ownerObject = owner.get();
    if (owner->isDestroyed()) t->cancelled = true;
  }
  tasks_.push_back(t);
  return TimerHandle(t);
}

TimerHandle Timer::performWithDelay(double delayMs, std::function<void(const TimerEvent&)> fn, int iterations) {
  return schedule(nullptr, delayMs, std::move(fn), iterations);
}

TimerHandle Timer::performWithDelay(double delayMs, std::function<void()> fn, int iterations) {
  return schedule(nullptr, delayMs, ignoringEvent(std::move(fn)), iterations);
}

TimerHandle Timer::performWithDelay(DisplayObject& owner, double delayMs, std::function<void(const TimerEvent&)> fn,
                                    int iterations) {
  return schedule(owner.shared_from_this(), delayMs, std::move(fn), iterations);
}

TimerHandle Timer::performWithDelay(DisplayObject& owner, double delayMs, std::function<void()> fn, int iterations) {
  return schedule(owner.shared_from_this(), delayMs, ignoringEvent(std::move(fn)), iterations);
}

TimerHandle Timer::performWithDelay(const std::shared_ptr<DisplayObject>& owner, double delayMs,
                                    std::function<void(const TimerEvent&)> fn, int iterations) {
  if (!owner) throw std::bad_weak_ptr();
  return schedule(owner, delayMs, std::move(fn), iterations);
}

TimerHandle Timer::performWithDelay(const std::shared_ptr<DisplayObject>& owner, double delayMs,
                                    std::function<void()> fn, int iterations) {
  if (!owner) throw std::bad_weak_ptr();
  return schedule(owner, delayMs, ignoringEvent(std::move(fn)), iterations);
}

void Timer::cancelAll() {
  for (auto& t : tasks_) t->cancelled = true;
}

std::size_t Timer::activeCount() const {
  return static_cast<std::size_t>(std::count_if(tasks_.begin(), tasks_.end(), [](const auto& t) { return !t->finished(); }));
}

double Timer::nextDueMs() const {
  double next = std::numeric_limits<double>::infinity();
  for (const auto& t : tasks_)
    if (!t->paused && !t->finished()) next = std::min(next, t->due);
  return next;
}

void Timer::update(double nowMs) {
  const double dt = std::max(0.0, nowMs - now_);
  now_ = nowMs;
  // Calls made during this walk are first due from the next frame on.
  const std::size_t n = tasks_.size();
  for (std::size_t i = 0; i < n; ++i) {
    std::shared_ptr<TimerTask> t = tasks_[i];
    if (t->spent()) continue;
    if (t->ownerGone()) {
      t->cancelled = true;
      continue;
    }
    if (t->paused) {
      t->due += dt;  // a paused call keeps the time it had left
      continue;
    }
    if (nowMs + 1e-9 < t->due) continue;
    ++t->count;
    TimerEvent e{t->count, nowMs};
    // Later iterations keep their rhythm; a late frame does not shift them.
    t->due += std::max(t->delay, 1e-6);
    auto fn = t->fn;  // the task may be cancelled (and its function dropped) inside
    // Held through the call: the owner cannot be freed while its call runs.
    std::shared_ptr<DisplayObject> owner = t->owner.lock();
    if (fn) fn(e);
  }
  // Spent calls go with their functions (and what those capture); one whose
  // owner went during this walk goes on the next.
  tasks_.erase(std::remove_if(tasks_.begin(), tasks_.end(), [](const auto& t) { return t->spent(); }), tasks_.end());
}

}  // namespace engine
