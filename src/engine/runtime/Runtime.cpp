/*
 * Moves time forward one frame at a time and passes it to the timer, tweens, display and
 * listeners. After construction now_ changes only in stepTo, so everything run within a frame is
 * given the same time.
 */
#include "engine/runtime/Runtime.h"

#include <algorithm>

#include "engine/anim/Timer.h"
#include "engine/anim/Transition.h"
#include "engine/display/Display.h"
#include "engine/runtime/Clock.h"

namespace engine {

// A rate below 1 becomes 1, which keeps frameMs() from dividing by zero.
Runtime::Runtime(const Clock& clock, Timer& timer, Transition& transition, Display& display, int frameRate)
    : clock_(clock), timer_(timer), transition_(transition), display_(display), frameRate_(std::max(1, frameRate)) {
  now_ = clock_.nowMs();
  timer_.setNow(now_);
  transition_.setNow(now_);
}

Subscription Runtime::addEnterFrame(FrameListener fn) { return frame_.subscription(frame_.add(std::move(fn))); }
Subscription Runtime::addKeyListener(KeyListener fn) { return keys_.subscription(keys_.add(std::move(fn))); }
Subscription Runtime::addSystemListener(SystemListener fn) { return system_.subscription(system_.add(std::move(fn))); }

bool Runtime::dispatchKey(const KeyEvent& event) {
  // An empty function counts as not handled; calling it would throw.
  return keys_.dispatch([&](const KeyListener& fn) { return fn && fn(event); });
}

bool Runtime::dispatchSystem(const SystemEvent& event) {
  return system_.dispatch([&](const SystemListener& fn) { return fn && fn(event); });
}

void Runtime::step() { stepTo(clock_.nowMs()); }

double Runtime::nextWorkMs() const {
  if (!frame_.empty() || display_.hasPlaying()) return now_;
  return std::min(timer_.nextDueMs(), transition_.nextWorkMs());
}

void Runtime::stepTo(double nowMs) {
  const double previous = now_;
  // Time never runs back: after 500, stepTo(480) stays at 500 and listeners get an elapsed time of
  // 0, yet the frame still counts.
  now_ = std::max(now_, nowMs);
  ++frames_;
  timer_.update(now_);
  transition_.update(now_);
  display_.update(now_);
  if (engineWork_) engineWork_();
  const FrameEvent e{now_, now_ - previous, frames_};
  frame_.dispatch([&](const FrameListener& fn) {
    if (fn) fn(e);
    // False lets the dispatch go on, so no frame listener can stop the later ones.
    return false;
  });
}

}  // namespace engine
