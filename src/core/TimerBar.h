#pragma once
// The row timer at the top of the in-game screen: a bar in the colour of the
// next shot. It either follows a countdown kept elsewhere, or runs one of its
// own that empties in 16000 ms at speed 1 and dispatches "onTick" each time it
// runs out, then starts full again. Slow time scales it by 0.25.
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

  // Shows a countdown kept elsewhere (the game's row timer): its fill and
  // whether it runs. The bar's own clock stays off.
  void follow(double progress, bool running);

  void start();
  void resume();
  // Keeps the fill.
  void pause();
  // Shows the bar empty.
  void stop();

  // The danger pulse: the coloured bar breathes while on (not under reduced
  // motion, where it stays still). Only the look changes.
  void setPulse(bool on);
  bool isPulsing() const { return pulseStart_.has_value(); }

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
  std::optional<double> pulseStart_;
  engine::Subscription pulseFrame_;
};

}  // namespace tintara
