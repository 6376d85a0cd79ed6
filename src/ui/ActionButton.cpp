/*
 * Turns the touch calls that Button makes into picture changes, with isEnabled_ deciding whether
 * they count. A press or a drag back on shows "active"; sliding off or completing the action goes
 * back to "normal".
 */
#include "ui/ActionButton.h"

#include <stdexcept>

namespace tintara {

ActionButton::ActionButton(const WidgetParams& params) : Button(params) {
  DisplayObjectPtr normal = params.object("normal");
  if (!normal) {
    const ParamValue* given = params.find("normal");
    throw std::runtime_error("params.normal must be a display object, got " +
                             (given ? describeParam(*given) : std::string("nil")) + " instead");
  }
  addDisplayStates({{"normal", normal}, {"active", params.object("active")}, {"disabled", params.object("disabled")}});
  setDisplayState("normal");
}

void ActionButton::onTouchIn(const WidgetTouch&) {
  if (isEnabled_) setDisplayState("active");
}

void ActionButton::onTouchOut(const WidgetTouch&) {
  if (isEnabled_) setDisplayState("normal");
}

void ActionButton::performAction(const WidgetTouch&) {
  if (!isEnabled_) return;
  // The normal look comes back before the event goes out, so a listener that calls
  // setEnabled(false) has the last word on the picture.
  setDisplayState("normal");
  playSound();
  dispatchEvent(widgetEvent("performAction", this));
}

void ActionButton::setEnabled(bool enabled) {
  isEnabled_ = enabled;
  setDisplayState(enabled ? "normal" : "disabled");
}

}  // namespace tintara
