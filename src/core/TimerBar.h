#pragma once
// The row timer at the top of the in-game screen: a bar in the colour of the
// next shot that empties in 16000 ms at speed 1 and dispatches "onTick" each
// time it runs out, then starts full again. Slow time scales it by 0.25.
#include <memory>
#include <optional>
#include <string>

#include "core/MyTimer.h"
#include "core/ProgressBar.h"
#include "engine/Subscription.h"
#include "ui/Widget.h"

namespace tintara {

class TimerBar : public ProgressBar {
 public:
  static constexpr double kRunTime = 16000;

  static std::shared_ptr<TimerBar> create();
  TimerBar(std::shared_ptr<Widget> activeBar, std::shared_ptr<engine::DisplayObject> background);

  void setSpeed(double value) { speed_ = value; }
  double getSpeed() const { return speed_; }
  void setSpeedScale(double value) { speedScale_ = value; }
  double getSpeedScale() const { return speedScale_; }
  // One of "r", "g", "b", "o", "p", "x"; any other code throws.
  void setColor(const std::string& code);

  void setProgress(double fraction) override;
  double getProgress() const { return progress_; }
  void reset() { setProgress(1); }

  void start();
  void resume();
  // Keeps the fill.
  void pause();
  // Shows the bar empty.
  void stop();

  TimerState state() const { return state_; }
  const std::shared_ptr<Widget>& activeBar() const { return activeBar_; }

 private:
  void listen();
  void onFrame(double timeMs);

  std::shared_ptr<Widget> activeBar_;
  double speed_ = 1;
  double speedScale_ = 1;
  double progress_ = 1;
  TimerState state_ = TimerState::Stopped;
  std::optional<double> time_;
  engine::Subscription frame_;
};

}  // namespace tintara
