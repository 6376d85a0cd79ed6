#pragma once
// A button with a "normal", a pressed ("active") and a "disabled" picture.
// params.normal is required; a state never given is an error when asked for.
#include "ui/Button.h"

namespace tintara {

class ActionButton : public Button {
 public:
  // Throws when params.normal is not a display object.
  explicit ActionButton(const WidgetParams& params);

  void onTouchIn(const WidgetTouch& event) override;
  void onTouchOut(const WidgetTouch& event) override;
  // Shows "normal", plays the sound and dispatches "performAction".
  void performAction(const WidgetTouch& event) override;
  void setEnabled(bool enabled);
  bool isEnabled() const { return isEnabled_; }

 private:
  bool isEnabled_ = true;
};

}  // namespace tintara
