#pragma once
// A pausable countdown driven by the per-frame event, with whole-second ticks.
//
// Events: "onTick" with `remainTime` (whole seconds left, rounded up), at most
// once per 1000 ms since the start, resume or last tick; "onComplete" when the
// time has run out. After a completion without repeats the timer stops
// listening but stays "running": stop() then start() runs it afresh, start()
// alone does nothing, and a pause and resume leave it completed. A paused
// timer must be resumed before it can stop.
#include <memory>
#include <string>

#include "core/EventSource.h"
#include "engine/Subscription.h"

namespace engine {
class Runtime;
struct FrameEvent;
}  // namespace engine

namespace tintara {

// Where a countdown stands (MyTimer, TimerBar).
enum class TimerState { Stopped, Running, Paused };

struct MyTimerParams {
  std::string name = "MyTimer";
  double time = 0;  // ms
  int loop = 0;     // repeats after the first run
};

class MyTimer : public EventSource {
 public:
  // Runs on the runtime of tintara::app() unless one is given.
  explicit MyTimer(MyTimerParams params, engine::Runtime* runtime = nullptr);
  ~MyTimer();
  MyTimer(const MyTimer&) = delete;
  MyTimer& operator=(const MyTimer&) = delete;

  void start();
  double stop();   // returns runningTime; only from "running"
  double pause();  // returns remainTime; only from "running"
  void resume();

  const std::string& name() const { return name_; }
  TimerState state() const { return state_; }
  double timerTime() const { return timerTime_; }
  double timerRemain() const { return timerRemain_; }
  double remainTime() const { return remainTime_; }
  double runningTime() const { return runningTime_; }
  int loop() const { return loop_; }
  bool isListening() const { return frame_.active(); }

 private:
  double now() const;
  void listen();
  void onFrame(double nowMs);

  engine::Runtime* runtime_;
  std::string name_;
  double timerTime_;
  double timerRemain_;
  int loop_;
  double startTime_ = 0;
  double runningTime_ = 0;
  double remainTime_ = 0;
  double checkedTime_ = 0;
  double pausedTime_ = 0;
  TimerState state_ = TimerState::Stopped;
  bool resumeListening_ = true;
  engine::Subscription frame_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tintara
