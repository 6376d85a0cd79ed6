#pragma once
// Delayed calls. performWithDelay(ms, fn, iterations) calls fn once the delay
// has passed, `iterations` times in all (0 or -1: until cancelled), at most
// once per frame. A cancelled call is never called again; cancelling from
// inside its own call stops the following iterations.
//
// A call that acts on a display object is owned by it: performWithDelay(owner,
// ms, fn) is cancelled when the owner is destroyed (its removeSelf, or that of
// an ancestor) or freed, and never runs after; while it runs, the owner is
// kept alive. A capture of the owner itself (`this` of a widget passing
// `*this`) is therefore safe. The unowned form is for calls that touch nothing
// that can be freed.
#include <functional>
#include <memory>
#include <vector>

#include "engine/Events.h"

namespace engine {

class DisplayObject;
struct TimerTask;

class TimerHandle {
 public:
  TimerHandle() = default;
  explicit TimerHandle(std::weak_ptr<TimerTask> t) : task_(std::move(t)) {}
  void cancel();
  void pause();
  void resume();
  bool active() const;

 private:
  friend class Timer;
  std::weak_ptr<TimerTask> task_;
};

class Timer {
 public:
  Timer();
  void setNow(double nowMs) { now_ = nowMs; }
  double now() const { return now_; }

  TimerHandle performWithDelay(double delayMs, std::function<void(const TimerEvent&)> fn, int iterations = 1);
  TimerHandle performWithDelay(double delayMs, std::function<void()> fn, int iterations = 1);
  // Owned calls. The owner must be held by a shared_ptr (std::bad_weak_ptr
  // otherwise, as from a constructor); an owner already destroyed gets a call
  // that never runs.
  TimerHandle performWithDelay(DisplayObject& owner, double delayMs, std::function<void(const TimerEvent&)> fn,
                               int iterations = 1);
  TimerHandle performWithDelay(DisplayObject& owner, double delayMs, std::function<void()> fn, int iterations = 1);
  TimerHandle performWithDelay(const std::shared_ptr<DisplayObject>& owner, double delayMs,
                               std::function<void(const TimerEvent&)> fn, int iterations = 1);
  TimerHandle performWithDelay(const std::shared_ptr<DisplayObject>& owner, double delayMs, std::function<void()> fn,
                               int iterations = 1);
  void cancel(const TimerHandle& h) { TimerHandle(h).cancel(); }
  void cancelAll();
  std::size_t activeCount() const;
  // When the next call is due (infinity when none is waiting; paused ones wait for resume).
  double nextDueMs() const;

  // Runs every call that is due at this time (called by the runtime every frame).
  void update(double nowMs);

 private:
  TimerHandle schedule(std::shared_ptr<DisplayObject> owner, double delayMs,
                       std::function<void(const TimerEvent&)> fn, int iterations);
  double now_ = 0;
  std::vector<std::shared_ptr<TimerTask>> tasks_;
};

}  // namespace engine
