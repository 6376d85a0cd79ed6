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

class SystemClock : public Clock {
 public:
  double nowMs() const override {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_).count();
  }

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace engine
