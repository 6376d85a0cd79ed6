#pragma once
// Where frame times come from: the system clock in a window, a manual clock
// advanced by hand in tests and headless runs.
#include <chrono>

namespace engine {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual double nowMs() const = 0;  // since the clock started
};

class ManualClock : public Clock {
 public:
  double nowMs() const override { return now_; }
  void set(double ms) { now_ = ms; }
  void advance(double ms) { now_ += ms; }

 private:
  double now_ = 0;
};

// Stands still while paused (the application is suspended), so that tweens
// and delayed calls take up where they were instead of leaping ahead.
class SystemClock : public Clock {
 public:
  using Steady = std::chrono::steady_clock;
  double nowMs() const override { return ms((paused_ ? pausedAt_ : Steady::now()) - start_) - pausedMs_; }
  void pause() {
    if (paused_) return;
    paused_ = true;
    pausedAt_ = Steady::now();
  }
  void resume() {
    if (!paused_) return;
    paused_ = false;
    pausedMs_ += ms(Steady::now() - pausedAt_);
  }
  bool paused() const { return paused_; }

 private:
  static double ms(Steady::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }
  Steady::time_point start_ = Steady::now();
  Steady::time_point pausedAt_{};
  double pausedMs_ = 0;
  bool paused_ = false;
};

}  // namespace engine
