#pragma once
// Property tweens on display objects.
//
// A tween holds its target weakly: when the target is destroyed (removeSelf)
// or gone, the tween is dropped and its completion never runs. A cancelled
// tween never runs its completion either. Start values of a "to" tween are
// read when it starts (after its delay). A "from" tween sets the given values
// at once and tweens back to the values the target had.
// At the end the target holds the exact end values, then onComplete runs.
// Callbacks receive the target (kept alive during the call), so a completion
// need not capture the object it acts on; a `void()` callable works too.
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

#include "engine/anim/Easing.h"
#include "engine/display/DisplayObject.h"

namespace engine {

// A tween callback: takes the target, or nothing.
class TweenCallback {
 public:
  TweenCallback() = default;
  TweenCallback(std::nullptr_t) {}
  template <class F>
    requires std::is_invocable_v<F&, DisplayObject&> && (!std::is_same_v<std::remove_cvref_t<F>, TweenCallback>)
  TweenCallback(F fn) {
    if (isEmpty(fn)) return;
    fn_ = std::move(fn);
  }
  template <class F>
    requires(!std::is_invocable_v<F&, DisplayObject&>) && std::is_invocable_v<F&>
  TweenCallback(F fn) {
    if (isEmpty(fn)) return;
    fn_ = [f = std::move(fn)](DisplayObject&) mutable { f(); };
  }
  explicit operator bool() const { return static_cast<bool>(fn_); }
  void operator()(DisplayObject& target) const { fn_(target); }

 private:
  // An empty std::function or a null function pointer stays empty.
  template <class F>
  static bool isEmpty(const F& fn) {
    if constexpr (std::is_constructible_v<bool, const F&>) {
      return !static_cast<bool>(fn);
    } else {
      return false;
    }
  }
  std::function<void(DisplayObject&)> fn_;
};

struct TweenParams {
  double time = 500;  // ms
  double delay = 0;   // ms
  Easing transition = easing::linear;
  bool delta = false;  // values are added to the start values
  std::optional<double> x{}, y{}, xScale{}, yScale{}, alpha{}, rotation{}, width{}, height{};
  TweenCallback onComplete{};
  TweenCallback onStart{};  // when the delay is over
  // Above 0: the target moves only when the clock passes a multiple of this
  // (ms), taking the values of that time, so tweens of one step move on the
  // same frames and the frames between draw nothing. The end values and the
  // completion come at the usual time.
  double stepMs = 0;
};

struct Tween;

// Refers to a tween; cheap to copy; safe after the tween has ended.
class TweenHandle {
 public:
  TweenHandle() = default;
  explicit TweenHandle(std::weak_ptr<Tween> t) : tween_(std::move(t)) {}
  void cancel();
  void pause();
  void resume();
  bool active() const;  // still running or waiting
  bool operator==(const TweenHandle& o) const { return !tween_.owner_before(o.tween_) && !o.tween_.owner_before(tween_); }

 private:
  friend class Transition;
  std::weak_ptr<Tween> tween_;
};

class Transition {
 public:
  Transition();
  // The time the next tweens start from (the current frame's time).
  void setNow(double nowMs) { now_ = nowMs; }
  double now() const { return now_; }

  TweenHandle to(const std::shared_ptr<DisplayObject>& target, TweenParams params);
  TweenHandle to(DisplayObject& target, TweenParams params) { return to(target.shared_from_this(), std::move(params)); }
  TweenHandle from(const std::shared_ptr<DisplayObject>& target, TweenParams params);
  TweenHandle from(DisplayObject& target, TweenParams params) { return from(target.shared_from_this(), std::move(params)); }
  void cancel(const TweenHandle& handle);
  void cancelAll(const DisplayObject& target);
  void cancelAll();
  void pause(const TweenHandle& handle);
  void resume(const TweenHandle& handle);
  std::size_t activeCount() const;
  // When a tween next moves: now while one runs, else when the first delay
  // ends (infinity when none waits; paused ones wait for resume).
  double nextWorkMs() const;

  // Advances every tween to this time (called by the runtime every frame).
  void update(double nowMs);

 private:
  double now_ = 0;
  std::vector<std::shared_ptr<Tween>> tweens_;
};

}  // namespace engine
