#pragma once
// The row timer at the top of the in-game screen: a bar in the colour of the
// next shot. It shows the game's row timer, which it follows (its fill and
// whether it runs); it keeps no clock of its own. The speed and its scale
// (0.25 in slow time) are the game's, kept for what the bar shows of them.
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

  // Shows the game's row timer: its fill and whether it runs.
  void follow(double progress, bool running);
  // Shown stopped; keeps the fill.
  void pause();
  // Shown stopped and empty.
  void stop();

  // The danger pulse: the coloured bar breathes while on (not under reduced
  // motion, where it stays still). Only the look changes.
  void setPulse(bool on);
  bool isPulsing() const { return pulseStart_.has_value(); }

  TimerState state() const { return state_; }
  const std::shared_ptr<Widget>& activeBar() const { return activeBar_; }

 private:
  std::shared_ptr<Widget> activeBar_;
  double speed_ = 1;
  double speedScale_ = 1;
  double progress_ = 1;
  TimerState state_ = TimerState::Stopped;
  std::optional<double> pulseStart_;
  engine::Subscription pulseFrame_;
};

}  // namespace tintara
