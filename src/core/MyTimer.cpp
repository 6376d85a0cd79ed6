/*
 * Measures a countdown from frame times rather than by counting frames: each frame takes the time
 * since startTime_ from timerRemain_, the length of the current stretch. Pausing closes a stretch
 * and resuming opens a shorter one, while ticks and completion go out as events from the frame
 * handler.
 */
#include "core/MyTimer.h"

#include <cmath>

#include "engine/Engine.h"
#include "engine/runtime/Runtime.h"
#include "ui/Globals.h"

namespace tintara {

MyTimer::MyTimer(MyTimerParams params, engine::Runtime* runtime)
    : runtime_(runtime ? runtime : &app().runtime()),
      name_(std::move(params.name)),
      timerTime_(params.time),
      timerRemain_(params.time),
      loop_(params.loop) {}

MyTimer::~MyTimer() { *alive_ = false; }

double MyTimer::now() const { return runtime_->timeMs(); }

void MyTimer::listen() {
  frame_ = runtime_->addEnterFrame([this](const engine::FrameEvent& e) { onFrame(e.timeMs); });
}

void MyTimer::start() {
  if (state_ != TimerState::Stopped) return;
  startTime_ = now();
  checkedTime_ = timerRemain_;
  state_ = TimerState::Running;
  listen();
}

double MyTimer::stop() {
  if (state_ != TimerState::Running) return runningTime_;
  frame_.reset();
  state_ = TimerState::Stopped;
  timerRemain_ = timerTime_;
  return runningTime_;
}

double MyTimer::pause() {
  if (state_ != TimerState::Running) return remainTime_;
  // A timer that has already completed stays completed across the pause.
  resumeListening_ = frame_.active();
  frame_.reset();
  pausedTime_ = now();
  state_ = TimerState::Paused;
  return remainTime_;
}

void MyTimer::resume() {
  if (state_ != TimerState::Paused) return;
  // Only the part run before the pause is taken off: 5000 ms paused after 1200 leaves 3800 for the
  // new stretch.
  timerRemain_ -= pausedTime_ - startTime_;
  startTime_ = now();
  checkedTime_ = timerRemain_;
  state_ = TimerState::Running;
  if (resumeListening_) listen();
}

void MyTimer::onFrame(double nowMs) {
  runningTime_ = nowMs - startTime_;
  remainTime_ = timerRemain_ - runningTime_;
  // The frame that completes the timer reports the completion, not a tick of 0.
  if (remainTime_ > 0 && checkedTime_ - remainTime_ >= 1000) {
    checkedTime_ = remainTime_;
    engine::Event tick{"onTick"};
    // Whole seconds left, rounded up: exactly 14000 ms left reads 14, not 15.
    tick.fields["remainTime"] = static_cast<int>(std::ceil(remainTime_ / 1000));
    // Expires with the timer, so the check after the dispatch can tell a destroyed timer before it
    // reads frame_; a timer stopped or paused by the listener also ends there.
    std::weak_ptr<bool> alive = alive_;
    dispatchEvent(tick);
    // A listener may have dropped the timer.
    if (alive.expired() || !frame_.active()) return;
  }
  if (remainTime_ <= 0) {
    if (loop_ > 0) {
      --loop_;
      startTime_ = nowMs;
      timerRemain_ = timerTime_;
      runningTime_ = 0;
      checkedTime_ = timerTime_;
    } else {
      frame_.reset();
    }
    // Sent last, after the state for a next run is set, as a listener may destroy the timer.
    dispatchEvent(engine::Event{"onComplete"});
  }
}

}  // namespace tintara
