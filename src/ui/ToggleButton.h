#pragma once
// An on/off button. Every construction parameter becomes a display state
// ("active", "inactive", "disabled"). A tap flips the state and dispatches
// "StateChange" then "toggle"; setState in code dispatches "StateChange" only.
#include <optional>

#include "ui/Button.h"

namespace tintara {

class ToggleButton : public Button {
 public:
  explicit ToggleButton(const WidgetParams& params);

  void performAction(const WidgetTouch& event) override;
  void setState(bool active);
  void setEnabled(bool enabled);
  bool isEnabled() const { return isEnabled_; }
  bool isActive() const { return isActive_.value_or(false); }

 private:
  bool isEnabled_ = true;
  std::optional<bool> isActive_;
};

}  // namespace tintara
