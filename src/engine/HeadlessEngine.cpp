/*
 * Drives an engine by hand on a manual clock: time moves in whole frames, and touches, keys and
 * system events are injected at the clock's current time. The advancing methods share target_, the
 * time asked for so far, which may lie a part of a frame ahead of the clock; that rest counts
 * towards the next call. Injecting moves no time, except in drag, which steps frames between its
 * touches.
 */
#include "engine/HeadlessEngine.h"

#include <cmath>
#include <limits>

namespace engine {

HeadlessEngine::HeadlessEngine(int width, int height, EngineOptions options)
    : engine_(Engine::createHeadless(width, height, std::move(options))), target_(now()) {}

HeadlessEngine::~HeadlessEngine() = default;

double HeadlessEngine::now() const { return engine_->manualClock()->nowMs(); }

void HeadlessEngine::advanceOnDemand(double ms) {
  if (ms <= 0) return;
  target_ += ms;
  const double frame = engine_->runtime().frameMs();
  ManualClock& clock = *engine_->manualClock();
  long n = std::lround(clock.nowMs() / frame);
  // The small margin absorbs rounding: 150 ms in frames of 1000/60 ms is 9 frames, and a quotient
  // just under 9 must not floor to 8.
  const long end = static_cast<long>(std::floor((target_ + 1e-6) / frame));
  while (n < end) {
    const double next = engine_->nextFrameMs(n * frame);
    // Infinity means no work is waiting and cannot be rounded to a long, so the jump goes straight
    // to the last frame.
    const long k = next == std::numeric_limits<double>::infinity() ? end : std::lround(next / frame);
    if (k > end) break;
    if (k > n + 1) {
      // The frame before is stepped as the window loop does after skipped frames.
      clock.set((k - 1) * frame);
      engine_->step();
    }
    n = k;
    clock.set(n * frame);
    engine_->frame();
  }
  // Still short of the end only when the next work lies beyond it. With n = 3, end = 9 and work at
  // 12, frame 8 is stepped and frame 9 run.
  if (n < end) {
    if (end > n + 1) {
      clock.set((end - 1) * frame);
      engine_->step();
    }
    clock.set(end * frame);
    engine_->frame();
  }
}

void HeadlessEngine::advance(double ms) {
  if (ms <= 0) return;
  target_ += ms;
  const double frame = engine_->runtime().frameMs();
  ManualClock& clock = *engine_->manualClock();
  // Frame times are whole multiples of the frame length, so long runs do not drift.
  long n = std::lround(clock.nowMs() / frame);
  while ((n + 1) * frame <= target_ + 1e-6) {
    ++n;
    clock.set(n * frame);
    engine_->step();
  }
}

void HeadlessEngine::frames(int n) {
  const double frame = engine_->runtime().frameMs();
  for (int i = 0; i < n; ++i) {
    ManualClock& clock = *engine_->manualClock();
    const long k = std::lround(clock.nowMs() / frame) + 1;
    clock.set(k * frame);
    // Keeps the target from falling behind the clock; otherwise a later advance would spend its
    // time catching up and step too few frames.
    target_ = std::max(target_, clock.nowMs());
    engine_->step();
  }
}

bool HeadlessEngine::touch(TouchPhase phase, double x, double y, int id) {
  TouchEvent e;
  e.phase = phase;
  e.x = x;
  e.y = y;
  e.id = id;
  return engine_->injectTouch(e);
}

bool HeadlessEngine::tap(double x, double y, int id) {
  const bool a = touch(TouchPhase::Began, x, y, id);
  const bool b = touch(TouchPhase::Ended, x, y, id);
  return a || b;
}

bool HeadlessEngine::drag(double x1, double y1, double x2, double y2, double ms, int id) {
  bool handled = touch(TouchPhase::Began, x1, y1, id);
  const double frame = engine_->runtime().frameMs();
  // At least one step, so a drag of 0 ms still moves to its end point; 100 ms gives 6.
  const int steps = std::max(1, static_cast<int>(std::lround(ms / frame)));
  for (int i = 1; i <= steps; ++i) {
    frames(1);
    const double k = static_cast<double>(i) / steps;
    handled = touch(TouchPhase::Moved, x1 + (x2 - x1) * k, y1 + (y2 - y1) * k, id) || handled;
  }
  return touch(TouchPhase::Ended, x2, y2, id) || handled;
}

bool HeadlessEngine::key(const std::string& name, KeyPhase phase) { return engine_->injectKey(KeyEvent{name, phase}); }

// Only the release decides the result, unlike press, which also counts the key going down.
bool HeadlessEngine::pressBack() {
  key("back", KeyPhase::Down);
  return key("back", KeyPhase::Up);
}

bool HeadlessEngine::press(const std::string& name) {
  const bool down = key(name, KeyPhase::Down);
  return key(name, KeyPhase::Up) || down;
}

bool HeadlessEngine::controller(bool added) {
  return system(added ? SystemEventType::ControllerAdded : SystemEventType::ControllerRemoved);
}

bool HeadlessEngine::system(SystemEventType type) { return engine_->injectSystem(SystemEvent{type}); }

}  // namespace engine
